#include "velmor/device/MidiAlsaIdentity.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TestFolders.h"
#include "velmor/device/MidiPortIdentity.h"

namespace velmor::device::midi {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

void LinkCard(const fs::path& root, int card, const std::string& device) {
  const fs::path folder = root / "class" / "sound" / ("card" + std::to_string(card));
  fs::create_directories(folder);
  fs::create_directories(root / device);
  fs::create_directory_symlink(root / device, folder / "device");
}

TEST(MidiAlsaIdentity, ReadsTheCardFromSysfs) {
  const fs::path root = velmor::testing::MakeTestFolder("sysfs");
  Write(root / "devices/pci0/usb1/1-2/idVendor", "1a2B\n");
  Write(root / "devices/pci0/usb1/1-2/idProduct", "3c4d\n");
  Write(root / "devices/pci0/usb1/1-2/product", "Pad Unit\n");
  LinkCard(root, 3, "devices/pci0/usb1/1-2/1-2:1.0");
  LinkCard(root, 1, "devices/pci0/0000:00:1f.3");

  const auto usb = ReadCardIdentity(root, 3);
  ASSERT_TRUE(usb);
  EXPECT_EQ(usb->devicePath, "devices/pci0/usb1/1-2/1-2:1.0");
  EXPECT_EQ(usb->usbIds, std::pair(0x1a2b, 0x3c4d));
  EXPECT_EQ(usb->productName, "Pad Unit");

  const auto pci = ReadCardIdentity(root, 1);
  ASSERT_TRUE(pci);
  EXPECT_EQ(pci->devicePath, "devices/pci0/0000:00:1f.3");
  EXPECT_FALSE(pci->usbIds);
  EXPECT_FALSE(ReadCardIdentity(root, 5));
  EXPECT_FALSE(ReadCardIdentity(root / "absent", 3));
}

TEST(MidiAlsaIdentity, DescribesPortsByCardPathOrByName) {
  const CardIdentity usb{"devices/pci0/usb1/1-2/1-2:1.0", std::pair(0x1a2b, 0x3c4d), "Pad Unit"};
  const CardIdentity pci{"devices/pci0/0000:00:1f.3", std::nullopt, ""};
  const struct {
    std::optional<CardIdentity> card;
    int portIndex;
    bool onlyPort;
    const char* name;
    std::string key;
  } cases[] = {
      {usb, 0, true, "Pad Unit", "devices/pci0/usb1/1-2/1-2:1.0/0"},
      {usb, 1, false, "Pad Unit MIDI 2", "devices/pci0/usb1/1-2/1-2:1.0/1"},
      {pci, 0, true, "Pad Unit MIDI 2", "devices/pci0/0000:00:1f.3/0"},
      {std::nullopt, 0, true, "Pad Unit MIDI 2", "Soft Synth/Pad Unit MIDI 2"},
  };
  for (const auto& c : cases) {
    const SystemPort port = DescribeAlsaPort("Soft Synth", "Pad Unit MIDI 2", c.portIndex, c.card, c.onlyPort);
    const PortIdentity identity = MakePortIdentity(c.key);
    EXPECT_EQ(port.name, c.name) << c.key;
    EXPECT_EQ(port.group, identity.group) << c.key;
    EXPECT_EQ(port.identifier, identity.identifier) << c.key;
    EXPECT_EQ(port.usbIds, c.card ? c.card->usbIds : std::nullopt) << c.key;
  }
}

}  // namespace
}  // namespace velmor::device::midi
