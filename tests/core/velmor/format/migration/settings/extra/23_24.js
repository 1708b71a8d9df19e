function downgrade(d) { return d; }
