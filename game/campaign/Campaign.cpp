// The campaign screens and the unit lists of missions and mutators.
#include "game/campaign/Campaign.h"

#include <tinyxml.h>

#include <algorithm>

// Without a campaign file there is no chart, briefing or debriefing to show.
void Campaign::DrawCampaignChart() {}
void Campaign::DrawBriefing() {}
void Campaign::DrawDebriefing() {}

void Campaign::ReadUnitList(const TiXmlElement* element, Array<String>& list) {
  list.Clear();
  int32_t children = 0;
  for (const TiXmlElement* child = element ? element->FirstChildElement() : nullptr; child;
       child = child->NextSiblingElement())
    ++children;
  if (children == 0) return;
  list.SetGrowBy(children);
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Attribute("Unit");
    list.Add(String(name ? name : ""));
  }
  std::sort(list.begin(), list.end(), [](const String& a, const String& b) { return a < b; });
}
