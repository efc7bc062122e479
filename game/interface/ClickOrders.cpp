// Orders by click: which command a left release gives the selected units (move, attack, repair), its feedback,
// the missile launch the user confirms, the domain words of the messages, and placing the waiting object.
#include <algorithm>
#include <cstring>

#include "engine/gui/MessageDialog.h"
#include "engine/gui/MessageList.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/services/TextFormat.h"
#include "game/world/World.h"

namespace {

// The English text travels with the number: it goes to GetText and again to the fill functions, so
// its %s placeholders must match the arguments that the callers pass.
constexpr LanguageText kLaunchInitiated{5, "%s launch initiated."};
constexpr LanguageText kPlaceVisible{69, "You must place %s in a visible location."};
constexpr LanguageText kPlaceOnResource{70, "%s can only be placed on unique resources."};
constexpr LanguageText kPlaceOnDomain{71, "%s can only be placed on %s."};
constexpr LanguageText kInvalidLocation{72, "Invalid location for %s."};
// Takes three arguments in this order: the attacker's name, the domains it can attack, and the
// domains of the target. The caller's "sss" depends on that.
constexpr LanguageText kCantAttackDomain{74, "%s can only attack %s units, it can't attack a %s unit."};
constexpr LanguageText kSelectedCantAttack{75, "The units selected can't attack that type of unit."};

// Bytes of the domain-name buffers of the messages.
constexpr int32_t kDomainBufferBytes = 32;

// One domain word: the flag that names it, its text number and its English word.
struct DomainWord {
  uint32_t flag;
  bool secondWord;  // the flag is a ClassFlags2 bit
  int32_t text;
  const char* english;
};
// Array order is word order in the message. The flags are tested against a unit's AttackMask, so a
// mask with Ground and Surface reads "Land Sea" in English.
constexpr DomainWord kAttackDomains[] = {
    {ClassFlag::Ground, false, 95, "Land"},     {ClassFlag::Airborne, false, 96, "Air"},
    {ClassFlag::Surface, false, 97, "Sea"},     {ClassFlag::Sub, false, 98, "Sub"},
    {ClassFlag::Missile, false, 99, "Missile"},
};
// These describe what a unit is, not what it can hit. "Deep" comes first and is the one entry read
// from ClassFlags2, which is why each entry says which flag word it belongs to.
constexpr DomainWord kOwnDomains[] = {
    {ClassFlag2::Deepsea, true, 100, "Deep"}, {ClassFlag::Ground, false, 95, "Land"},
    {ClassFlag::Airborne, false, 96, "Air"},  {ClassFlag::Surface, false, 97, "Sea"},
    {ClassFlag::Sub, false, 98, "Sub"},
};

// Appends as much of the text as fits, the buffer always ended.
void AppendBounded(char* buffer, int32_t size, const char* text) {
  if (!buffer || size <= 0) return;
  const size_t used = std::strlen(buffer);
  // This return must come before the subtraction below: the sizes are unsigned, so a full buffer
  // would otherwise wrap to a huge room. With size 32 and 31 characters used, 32 >= 32 and nothing
  // is added.
  if (used + 1 >= static_cast<size_t>(size)) return;
  // One byte is held back for the terminator. With size 32 and 28 used, room is 3, so "Land" is
  // cut to "Lan" and the end mark goes in the last byte.
  const size_t room = static_cast<size_t>(size) - used - 1;
  const size_t length = std::min(room, std::strlen(text));
  std::memcpy(buffer + used, text, length);
  buffer[used + length] = '\0';
}

}  // namespace

void Interface::TellLocalPlayer(const char* text) {
  if (messages) messages->AddText(LocalPlayer(), text);
}

// A game event of the user's orders shows its help topic the first time.
void Interface::RaiseGameEvent(const char* name) { ShowHelpTopicOnce(name); }

Command Interface::LocalCommand(CommandKind kind) const {
  Command command;
  command.kind = kind;
  // The command carries the player's index plus one, so the first player in the list is sent as 1.
  command.player = uint32_t(world.players.Find(LocalPlayer()) + 1);
  return command;
}

// Adds object ids, not pointers, and skips selected units of other players. With no local player,
// or nothing owned, the list stays empty, so callers that must not send an empty order check
// units.Count() afterwards.
void Interface::AddOwnSelection(Command& command) const {
  const Player* local = LocalPlayer();
  if (!local) return;
  for (const Unit* member : local->Selection.Members)
    if (member->Owner == local) command.units.Add(member->ObjectId);
}

// The point is passed by value, so clamping changes this copy and the caller keeps the position
// that was clicked.
Vector2D Interface::OrderPoint(Vector2D point) const {
  world.ClampToMap(point);
  return point;
}

// Builds a space-separated list such as "Land Air" from the unit's AttackMask. The buffer is
// emptied first, so a null object or a mask without matches gives an empty string.
void Interface::AttackDomainNames(const Unit* object, char* buffer, int32_t size) const {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!object) return;
  for (const DomainWord& word : kAttackDomains) {
    if (!(object->AttackMask & word.flag)) continue;
    AppendBounded(buffer, size,
                  roles.settings.Language != 0 ? roles.texts.GetText(word.text, word.english) : word.english);
    AppendBounded(buffer, size, " ");
  }
  // Each word was followed by a space, so the last one is removed here. A list cut short by the
  // buffer may end in a letter, hence the check.
  const size_t length = std::strlen(buffer);
  if (length > 0 && buffer[length - 1] == ' ') buffer[length - 1] = '\0';
}

void Interface::DomainNames(const Unit* object, char* buffer, int32_t size) const {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!object) return;
  for (const DomainWord& word : kOwnDomains) {
    // The same bit can mean different things in the two flag words, so the word is chosen per
    // entry before the test.
    const uint32_t flags = word.secondWord ? object->ClassFlags2 : object->ClassFlags;
    if (!(flags & word.flag)) continue;
    AppendBounded(buffer, size,
                  roles.settings.Language != 0 ? roles.texts.GetText(word.text, word.english) : word.english);
    AppendBounded(buffer, size, " ");
  }
  const size_t length = std::strlen(buffer);
  if (length > 0 && buffer[length - 1] == ' ') buffer[length - 1] = '\0';
}

// Needs a local player, which is used without a check. Only the first hit becomes the target; the
// number of hits matters just for moving towards a foreign object.
Interface::OrderOutcome Interface::GiveOrders(const Array<Unit*>& hits, Vector2D point, bool modifierHeld,
                                              bool sameType) {
  OrderOutcome outcome;
  Player* local = LocalPlayer();
  Array<Unit*>& selection = local->Selection.Members;
  Unit* first = hits.Count() > 0 ? hits[0] : nullptr;
  int32_t movers = 0;
  for (const Unit* member : selection) movers += member->HasClassFlags(ClassFlag::Mobile) ? 1 : 0;

  const bool chosen = !modifierHeld && !sameType;
  const bool foreignTarget = first && first->Owner != local;
  const bool attackable = first && first->HasClassFlags(ClassFlag::Attackable);
  // Empty ground asks for a move whatever the number of movers. A hit object does so only if it is
  // the single hit, is foreign, and at least one selected unit is mobile.
  bool move = !first || (movers > 0 && hits.Count() == 1 && foreignTarget);
  // Withdraws the move for an empty or foreign-led selection, for a modified or same-type click,
  // and for a target that will be attacked instead. At most one of move, attack and repair is
  // therefore true: a lone foreign object gives attack if attackable, otherwise move.
  if (selection.Count() == 0 || selection[0]->Owner != local || !chosen || (foreignTarget && attackable)) move = false;
  const bool attack = foreignTarget && attackable && chosen;
  const bool repair = first && !foreignTarget && attackable && chosen;

  if (move || attack || repair) {
    Command command = LocalCommand(move ? CommandKind::Move : attack ? CommandKind::Attack : CommandKind::Repair);
    AddOwnSelection(command);
    // A click with none of the player's units chosen orders nobody.
    if (command.units.Count() == 0) return outcome;
    command.point = OrderPoint(point);
    // Attack and repair both require a hit, so first is not null whenever this is not a move.
    if (!move) command.target = first->ObjectId;
    if (roles.settings.MoveAttackOn) command.flags |= CommandFlag::MoveAttack;
    const CommandResult result = world.commands.Execute(command);
    // A move the world could not take (no room for its transport job) gives no feedback either.
    if (!result.Applied()) return outcome;
    for (int32_t i = 0; i < result.firing; ++i) roles.sounds.PlaySoundEvent("NotifyFiringSeq");
    if (result.launchWaiting) {
      // A missile waits for the user to confirm the launch at that point.
      frontEnd.ShowPopup("Launch Initiated");
      // Keeps the clamped point until the popup is answered; MissileLaunchAnswered reads it and
      // then resets it.
      missileTarget = command.point;
    }
    outcome.moved = result.moved;
    outcome.attacks = result.attacks;
    outcome.unableToAttack = result.unableToAttack;
  }
  // Gets the clicked point, not the clamped one, so the marker appears where the user clicked.
  GiveOrderFeedback(first, point, outcome);
  return outcome;
}

void Interface::GiveOrderFeedback(Unit* target, Vector2D point, const OrderOutcome& outcome) {
  const Array<Unit*>& selection = LocalPlayer()->Selection.Members;
  Unit* first = selection.Count() > 0 ? selection[0] : nullptr;
  // One unit that obeyed is enough for the marker and sound, and it suppresses the refusal
  // messages below. If some units attack and others move, the attack marker and sound win.
  if (outcome.attacks > 0 || outcome.moved > 0) {
    orderMarker = Point(int32_t(point.x), int32_t(point.y));
    orderMarkerAge = 0.0f;
    orderMarkerAttack = outcome.attacks > 0 ? 1 : 0;
    PlayObjectSound(outcome.attacks > 0 ? "UnitAttack" : "UnitMove", first);
    return;
  }
  if (outcome.unableToAttack == 0) return;
  roles.sounds.PlaySoundEvent("CantBuildUnit");
  roles.sounds.PlaySoundEvent("UnitCantAttack");
  // The detailed message needs exactly one selected unit that cannot engage the target. If that
  // unit can engage it, only the two sounds above are played.
  if (selection.Count() == 1 && target && !world.combat.CanEngage(first, target)) {
    // All five English attack words with their spaces take 25 bytes plus the terminator, so they
    // fit in 32; longer translations are cut by AppendBounded.
    char attacks[kDomainBufferBytes];
    char domains[kDomainBufferBytes];
    AttackDomainNames(first, attacks, sizeof(attacks));
    DomainNames(target, domains, sizeof(domains));
    const char* const arguments[] = {World::GetUnitDisplayName(first, &roles.texts), attacks, domains};
    const char* text = roles.texts.GetText(kCantAttackDomain.number, kCantAttackDomain.english);
    TellLocalPlayer(FillTextArguments(text, kCantAttackDomain.english, "sss", arguments).Text());
    RaiseGameEvent("Unit Types");
  } else if (selection.Count() > 1) {
    TellLocalPlayer(roles.texts.GetText(kSelectedCantAttack.number, kSelectedCantAttack.english));
    RaiseGameEvent("Unit Types");
  }
}

void Interface::LaunchSelectedMissile(Unit* missile, Vector2D point) {
  Command command = LocalCommand(CommandKind::LaunchMissile);
  command.units.Add(missile->ObjectId);
  command.point = point;
  // A refused launch ends here, so neither the announcement nor its sound is given for it.
  if (!world.commands.Execute(command).Applied()) return;
  if (missile->HasClass("Countdown")) {
    const char* text = roles.texts.GetText(kLaunchInitiated.number, kLaunchInitiated.english);
    const char* name = World::GetUnitDisplayName(missile, &roles.texts);
    if (messages) messages->AddText(nullptr, FillTextArgument(text, kLaunchInitiated.english, name).Text());
    roles.sounds.PlaySoundEvent("NotifyCountdown");
  }
}

// Needs a waiting placementObject. Returns 1 when a single placement is refused and 0 otherwise; a
// dragged line gives 0 whatever its result.
int32_t Interface::PlaceAtCursor(Point mouse, Vector2D point) {
  const Unit* object = world.placementObject;
  const Point dragStart = mouseDispatch.dragStartWorld;
  const char* name = World::GetUnitDisplayName(object, &roles.texts);
  Command command = LocalCommand(CommandKind::PlaceBuilding);
  command.typeName = object->Name;
  if (roles.settings.GodMode) command.flags |= CommandFlag::SeeAll;
  // In the editor, holding "Set Selection" places the object unbuilt.
  if (IsActionKeyHeld(kActionSetSelection)) command.flags |= CommandFlag::KeepUnbuilt;
  // Any difference between drag start and release counts as a drag, but only for Draggable
  // objects. Others are placed singly even after the mouse has moved.
  if ((float(dragStart.x) != point.x || float(dragStart.y) != point.y) &&
      object->HasClassFlags2(ClassFlag2::Draggable)) {
    // Reuses the command built above, so the type name and the SeeAll and KeepUnbuilt flags apply
    // to a line as well.
    command.kind = CommandKind::PlaceLine;
    command.origin = Vector2D(float(dragStart.x), float(dragStart.y));
    command.point = point;
    if (roles.settings.AutoBuildGatesForPlayer) command.flags |= CommandFlag::Gates;
    world.commands.Execute(command);
  } else {
    // A single object is placed at the mouse position converted here, not at the point argument,
    // which serves the drag test and the line's end.
    command.point = MouseToWorld(mouse);
    const CommandResult result = world.commands.Execute(command);
    // Handled apart from the other refusals because it also raises a help topic.
    if (result.refusal == CommandRefusal::NotVisible) {
      const char* text = roles.texts.GetText(kPlaceVisible.number, kPlaceVisible.english);
      TellLocalPlayer(FillTextArgument(text, kPlaceVisible.english, name).Text());
      roles.sounds.PlaySoundEvent("CantBuildUnit");
      roles.sounds.PlaySoundEvent("NotifyPosition");
      RaiseGameEvent("Building Placement");
      return 1;
    }
    if (!result.Applied()) {
      // The object stays waiting; the message says what the site lacked.
      String message;
      if (result.refusal == CommandRefusal::SiteNeedsResource) {
        message = FillTextArgument(roles.texts.GetText(kPlaceOnResource.number, kPlaceOnResource.english),
                                   kPlaceOnResource.english, name);
      } else if (result.refusal == CommandRefusal::SiteWrongGround) {
        char domains[kDomainBufferBytes];
        DomainNames(object, domains, sizeof(domains));
        const char* const arguments[] = {name, domains};
        message = FillTextArguments(roles.texts.GetText(kPlaceOnDomain.number, kPlaceOnDomain.english),
                                    kPlaceOnDomain.english, "ss", arguments);
      } else {
        message = FillTextArgument(roles.texts.GetText(kInvalidLocation.number, kInvalidLocation.english),
                                   kInvalidLocation.english, name);
      }
      TellLocalPlayer(message.Text());
      roles.sounds.PlaySoundEvent("CantBuildUnit");
      roles.sounds.PlaySoundEvent("NotifyPosition");
      return 1;
    }
  }
  // Reached after an accepted placement or any line. The game resumes only if it is paused while
  // messages are pending, so a pause without pending messages stays.
  MessageDialog* dialog = frontEnd.GetMessageDialog();
  if (dialog && dialog->GetPendingCount() > 0 && roles.session.IsPaused()) roles.session.SetPaused(false);
  return 0;
}

void Interface::MissileLaunchAnswered(int32_t answer) {
  Player* local = world.localPlayer;
  if (answer == 1 && local && local->Selection.Members.Count() > 0) {
    Unit* first = local->Selection.Members[0];
    // The selection may have changed while the popup was open, so its first unit is tested again
    // before launching.
    if (first->HasClassFlags(ClassFlag::Missile)) LaunchSelectedMissile(first, missileTarget);
  }
  // Cleared for every answer, so a declined launch leaves no target behind.
  missileTarget = Vector2D(0.0f, 0.0f);
}
