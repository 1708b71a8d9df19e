#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/WavFiles.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/Files.h"

namespace velmor::render {
namespace {

// Input → gain 0.5 → gain 3 → mixer (output), and input → gain 2, which the script connects to
// the mixer's second pair at block 4.
constexpr const char* kGraph = R"({
  "nodes": [
    {"key": "render.gain"},
    {"key": "render.gain", "parameters": {"1": 0.5}},
    {"key": "render.gain", "parameters": {"1": 3}},
    {"key": "render.mixer"},
    {"key": "render.gain", "channels": 2, "parameters": {"1": 2}}],
  "connections": [
    {"from": 0, "to": 1, "channels": 2},
    {"from": 1, "to": 2, "channels": 2},
    {"from": 2, "to": 3, "channels": 2},
    {"from": 0, "to": 4, "channels": 2}],
  "input": 0, "output": 3})";

constexpr const char* kScript = R"({"actions": [
  {"block": 2, "frame": 10, "node": 2, "parameter": 1, "value": 1},
  {"block": 4, "connect": {"from": 4, "to": 3, "to_port": 2, "channels": 2}},
  {"block": 8, "node": 1, "enabled": false},
  {"block": 9, "node": 1, "enabled": true}]})";

constexpr std::uint64_t kBlock = 64;

class VelmorRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = velmor::testing::MakeTestFolder("velmor-render");
    ASSERT_TRUE(filesystem::WriteFile(Path("graph.json"), kGraph));
    ASSERT_TRUE(filesystem::WriteFile(Path("script.json"), kScript));
    const WavAudio input{48000.0, {std::vector<float>(12 * kBlock, 1.0F), std::vector<float>(12 * kBlock, 1.0F)}};
    std::string error;
    ASSERT_TRUE(WriteWav(Path("in.wav"), input, error)) << error;
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  int Render(const std::string& arguments) {
    const std::string command = std::string(VELMOR_RENDER_PROGRAM) + " " + arguments + " 2>" + Path("stderr.txt");
    return std::system(command.c_str());
  }
  std::string RenderTo(const std::string& output, int workers) {
    return Render("--graph " + Path("graph.json") + " --script " + Path("script.json") + " --input " + Path("in.wav") +
                  " --block-size 64 --workers " + std::to_string(workers) + " --output " + Path(output) +
                  " --graph-json " + Path(output + ".json") + " --reports " + Path(output + ".reports")) == 0
               ? filesystem::ReadFile(Path(output))
               : std::string();
  }

  std::filesystem::path folder;
};

TEST_F(VelmorRenderTest, RendersChainsMixesFadesEventsAndDisabledNodesIdenticallyOnAnyWorkerCount) {
  const std::string one = RenderTo("one.wav", 1);
  ASSERT_FALSE(one.empty()) << filesystem::ReadFile(Path("stderr.txt"));
  EXPECT_EQ(RenderTo("four.wav", 4), one);

  std::string error;
  const auto output = ReadWav(Path("one.wav"), error);
  ASSERT_TRUE(output) << error;
  ASSERT_EQ(output->channels.size(), 2u);
  const std::vector<float>& out = output->channels[1];
  ASSERT_EQ(out.size(), 12 * kBlock);
  const auto at = [&out](std::uint64_t block, std::uint64_t frame) { return out[block * kBlock + frame]; };
  EXPECT_EQ(at(0, 0), 1.5F);            // in place through the chain
  EXPECT_EQ(at(2, 9), 1.5F);
  EXPECT_EQ(at(2, 10), 0.5F);           // the event at its frame
  EXPECT_EQ(at(3, 63), 0.5F);
  // The new connection fades in over 5 ms (240 frames) from block 4 on.
  EXPECT_LT(at(4, 0), 0.52F);
  EXPECT_GT(at(4, 1), 0.5F);
  for (std::uint64_t i = 1; i < 240; ++i) EXPECT_GE(out[4 * kBlock + i], out[4 * kBlock + i - 1]) << i;
  EXPECT_LT(at(7, 46), 2.5F);
  EXPECT_EQ(at(7, 48), 2.5F);
  EXPECT_EQ(at(8, 0), 2.0F);            // the disabled node's branch is silent
  EXPECT_EQ(at(8, 63), 2.0F);
  EXPECT_EQ(at(9, 0), 2.5F);

  const std::string reports = filesystem::ReadFile(Path("one.wav.reports"));
  EXPECT_NE(reports.find("block 2 node 2 parameter 1 value 1\n"), std::string::npos) << reports;
  const std::string json = filesystem::ReadFile(Path("one.wav.json"));
  EXPECT_EQ(json.rfind(R"({"nodes": [{"id": 0,"label": "Gain","cluster": "0"},{"id": 1,"label": "Gain","cluster": "1"},)"
                       R"({"id": 2,"label": "Gain","cluster": "1"},)", 0),
            0u)
      << json;
}

TEST_F(VelmorRenderTest, TheEnginesNodesRenderUnderTheirKeys) {
  ASSERT_TRUE(filesystem::WriteFile(Path("engine.json"), R"({
    "nodes": [{"key": "passThrough"}, {"key": "gain", "parameters": {"1": 0.5}}, {"key": "isolatorEQ"}],
    "connections": [{"from": 0, "to": 1, "channels": 2}, {"from": 1, "to": 2, "channels": 2}],
    "input": 0, "output": 2})"));
  ASSERT_EQ(Render("--graph " + Path("engine.json") + " --input " + Path("in.wav") +
                   " --block-size 64 --output " + Path("engine.wav")),
            0)
      << filesystem::ReadFile(Path("stderr.txt"));
  std::string error;
  const auto output = ReadWav(Path("engine.wav"), error);
  ASSERT_TRUE(output) << error;
  ASSERT_EQ(output->channels.size(), 2u);
  // A constant through the isolator's all-pass settles on the constant times the gain.
  EXPECT_NEAR(output->channels[1].back(), 0.5F, 1e-3);
}

TEST_F(VelmorRenderTest, BadInputFailsWithAMessage) {
  ASSERT_TRUE(filesystem::WriteFile(Path("bad.json"), R"({"nodes": [{"key": "render.nothing"}], "output": 0})"));
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"--graph " + Path("bad.json") + " --output " + Path("x.wav"), "node 0: unknown key \"render.nothing\""},
      {"--graph " + Path("script.json") + " --output " + Path("x.wav"), "graph: missing \"nodes\""},
      {"--graph " + Path("graph.json"), "--graph and --output are required"},
      {"--graph " + Path("graph.json") + " --output " + Path("x.wav") + " --workers 0", "--workers (1 to 64)"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Render(c.arguments), 0) << c.arguments;
    EXPECT_NE(filesystem::ReadFile(Path("stderr.txt")).find(c.message), std::string::npos) << c.arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x.wav")));
}

}  // namespace
}  // namespace velmor::render
