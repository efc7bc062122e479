// The campaign: missions, their triggers, actions and objectives, campaign screens and saved games.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

class TiXmlElement;

// The campaign: missions, their triggers, actions and objectives, campaign screens and saved games.
class Campaign {
 public:
  Campaign() = default;
  ~Campaign() = default;
  Campaign(const Campaign&) = delete;
  Campaign& operator=(const Campaign&) = delete;

  // The campaign screens, drawn every frame of the CampaignChart, Briefing and Debriefing states.
  void DrawCampaignChart();
  void DrawBriefing();
  void DrawDebriefing();

  // Replaces the list by the "Unit" attribute of every child element of the element (empty when absent),
  // sorted ascending. The list is emptied first, so an element without children (or none) leaves no names of an
  // earlier list behind.
  static void ReadUnitList(const TiXmlElement* element, Array<String>& list);
};
