function upgrade(d) { return d; }
