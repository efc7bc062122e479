// Processor facts from cpuinfo texts: the first processor's entry, and fields left empty when missing.
#include "engine/os/HostFacts.h"

#include <gtest/gtest.h>

namespace {

// Runs ParseProcessorFacts over an x86 text, an ARM text and an empty one, and compares the four
// strings it fills. Each case starts from a fresh ProcessorFacts, so nothing carries over from the
// case before.
TEST(HostFactsTest, ProcessorFactsComeFromTheFirstEntry) {
  const char* x86 =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
      "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\ncpu MHz\t\t: 3191.6\n\n"
      "processor\t: 1\nvendor_id\t: OtherVendor\nmodel name\t: Second\n";
  const char* arm = "processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n\nprocessor\t: 1\n";
  struct Case {
    const char* text;
    ProcessorFacts facts;
  };
  // 3191.6 MHz is expected as "3192", rounded and not cut. The ARM text has none of the wanted
  // fields, so even the identifier stays empty although "x86_64" is passed in.
  const Case cases[] = {
      {x86,
       {"x86_64 Family 6 Model 158 Stepping 10", "GenuineIntel", "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "3192"}},
      {arm, {"", "", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProcessorFacts facts;
    ParseProcessorFacts(c.text, "x86_64", facts);
    EXPECT_EQ(facts.identifier, c.facts.identifier);
    EXPECT_EQ(facts.vendor, c.facts.vendor);
    EXPECT_EQ(facts.name, c.facts.name);
    EXPECT_EQ(facts.megahertz, c.facts.megahertz);
  }
}

}  // namespace
