// The world object list: adding, the per-frame pass, removal and every reference it clears, and destroying all.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Result.h"
#include "game/world/PathRequest.h"
#include "game/world/TransportJob.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;
using worldtest::RecordingHost;

namespace {

using WorldObjectListTest = worldtest::PoolTest;

// Only addresses are compared and the object is never read, so this may be asked about an object
// that is already deleted.
bool Holds(const Array<Unit*>& list, const Unit* object) {
  for (const Unit* item : list) {
    if (item == object) return true;
  }
  return false;
}

// All cells are searched and not just the one at the object's position, because a leftover entry
// would most likely sit in a cell the object has since left.
bool AnyCellHolds(const World& world, const Unit* object) {
  for (const SpatialCell& cell : world.spatial.cells) {
    if (Holds(cell, object)) return true;
  }
  return false;
}

// A 20 x 20 world with two players, trees, a gate listed twice, a projectile, and a hunter whose target, link
// and orders point at whichever object a case removes; the players and groups name it too, and it is also
// selected, grouped, carried, waited for and being placed, so its removal has to reach every list.
class RemovalWorld {
 public:
  RemovalWorld() {
    world.SetHost(&host);
    world.SetMapSize(20, 20, 48, 48);
    for (int i = 0; i < 2; ++i) {
      Player* player = new Player();
      player->Number = i + 1;
      world.players.Add(player);
    }
    first = world.players[0];
    second = world.players[1];
    world.localPlayer = first;
    hunter = Add(MakeUnit(300, 300, ClassFlag::Mobile | ClassFlag::Gun, 0, first));
    for (int i = 0; i < 3; ++i) trees.push_back(Add(MakeUnit(100.0f + 20 * i, 100, 0, ClassFlag2::Tree)));
    soldier = Add(MakeUnit(400, 400, ClassFlag::Mobile, 0, second));
    gate = Add(MakeUnit(500, 200, ClassFlag::Gate, 0, first));
    // Listing the gate twice catches a removal that stops at the first match and leaves the second
    // entry pointing at freed memory.
    world.gates.Add(gate);
    world.gates.Add(gate);
    projectile = Add(MakeUnit(350, 350, ClassFlag::Ammo, 0, second));
    rock = Add(MakeUnit(600, 600));
    rock->Occupy = 1;
    // The pass fills the derived lists and the cells, so that a case starts with its victim
    // already in them.
    world.UpdateObjectList();
  }
  // The world is detached before the members are destroyed, so its teardown reports nothing to the
  // host.
  ~RemovalWorld() { world.SetHost(nullptr); }

  Unit* Add(Unit* unit) {
    EXPECT_EQ(world.AddObject(unit), S_OK);
    return unit;
  }

  // Points every reference the world keeps at the victim.
  void Aim(Unit* victim) {
    world.drawList.Add(victim);
    // No view draws in this test, so the draw list entry and the flag that goes with it are set by
    // hand.
    victim->ClassFlags2 |= ClassFlag2::OnScreen;
    hunter->Target = victim;
    hunter->Link = victim;
    hunter->HitRollTarget = victim;
    Order order;
    order.Kind = OrderFindPath;
    order.Target = victim;
    hunter->Orders.Add(order);
    // The references below are not set up for a projectile. The rows marked false in the table of
    // kinds match this return, so a reference moved across it needs its row changed as well.
    if (victim->HasClassFlags(ClassFlag::Ammo)) return;
    first->Selection.Members.Add(victim);
    victim->ClassFlags3 |= ClassFlag3::Grouped;
    // Trees and the rock have no owner and therefore join no group.
    if (victim->Owner) {
      AIGroup* group = new AIGroup();
      group->Members.Add(victim);
      victim->Owner->Groups.Add(group);
    }
    first->Headquarters = victim;
    first->ai.WallUnderConstruction = victim;
    first->SavedForType = victim;
    first->AttackTarget = victim;
    first->AttackObject = victim;
    first->Selection.Leader = victim;
    // Index 0 is the group added above, as no player has another group in this world.
    if (victim->Owner) victim->Owner->Groups[0]->Leader = victim;
    world.placementObject = victim;
    TransportJob* job = new TransportJob();
    job->transports.Add(hunter);
    // The victim is the job's only passenger. Its removal leaves the job with nobody to carry, and
    // the whole job is expected to go.
    job->units.Add(victim);
    world.transportJobs.Add(job);
    // One request is the victim's own and the other is aimed at it by a different unit. They are
    // chained with the aimed one in front, so the removal has to unlink both the head of the list
    // and the entry behind it.
    PathRequest* own = new PathRequest();
    own->unit = victim;
    PathRequest* aimed = new PathRequest();
    // The waiting unit must outlive the removal for its state to be checked, so the hunter takes
    // over when the soldier is the victim.
    aimed->unit = soldier == victim ? hunter : soldier;
    aimed->order.Target = victim;
    aimed->next = own;
    world.paths.pathRequests = aimed;
    // Any state but 0 would do here, as the check is that the withdrawal sets it back to 0. A unit
    // left in its old state would wait for a path that nobody will find.
    aimed->unit->PathState = 3;
  }

  RecordingHost host;
  World world;
  Player* first = nullptr;
  Player* second = nullptr;
  Unit* hunter = nullptr;
  Unit* soldier = nullptr;
  Unit* gate = nullptr;
  Unit* projectile = nullptr;
  Unit* rock = nullptr;
  std::vector<Unit*> trees;
};

// Each case builds a fresh world, points every reference at its victim, marks the victim and runs
// a single object pass. That one pass must do the whole clean-up.
TEST_F(WorldObjectListTest, RemovingAnObjectLeavesNoReferenceToItAnywhere) {
  struct Case {
    const char* name;
    std::function<Unit*(RemovalWorld&)> pick;
    bool viewLocked;
  } cases[] = {
      {"last entry", [](RemovalWorld& w) { return w.world.objects[w.world.objects.Count() - 1]; }, false},
      {"middle entry", [](RemovalWorld& w) { return w.world.objects[w.world.objects.Count() / 2]; }, false},
      {"tree", [](RemovalWorld& w) { return w.trees[1]; }, false},
      {"gate", [](RemovalWorld& w) { return w.gate; }, false},
      {"projectile", [](RemovalWorld& w) { return w.projectile; }, false},
      {"view-locked soldier", [](RemovalWorld& w) { return w.soldier; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovalWorld w;
    Unit* victim = c.pick(w);
    // The hunter's own fields are read after the removal, so it must not be the victim itself,
    // whatever the list's order makes the last or middle entry.
    ASSERT_NE(victim, w.hunter);
    // This is read now because the victim is deleted by the pass below. After that its pointer
    // serves only for comparisons.
    const bool projectile = victim->HasClassFlags(ClassFlag::Ammo);
    w.Aim(victim);
    // A view locked on the object has to let go of it, and the pause has to end with the lock, or
    // the game would stand still over an object that is gone.
    if (c.viewLocked) {
      w.host.viewLockedOn = victim;
      w.host.paused = true;
    }
    const int32_t before = w.world.objects.Count();
    victim->ClassFlags2 |= ClassFlag2::Remove;
    w.world.UpdateObjectList();

    EXPECT_EQ(w.world.objectsDeleted, 1);
    EXPECT_EQ(w.world.objects.Count(), before - 1);
    for (const Array<Unit*>* list : {&w.world.objects, &w.world.playerObjects, &w.world.projectiles, &w.world.obstacles,
                                     &w.world.gates, &w.world.drawList}) {
      EXPECT_FALSE(Holds(*list, victim));
    }
    EXPECT_FALSE(AnyCellHolds(w.world, victim));
    EXPECT_EQ(w.host.destroyed.back(), victim) << "the layers above drop its sounds and emitters";
    EXPECT_EQ(w.host.viewLockedOn, nullptr);
    EXPECT_FALSE(w.host.paused);
    // Every kind of reference the world keeps, each cleared by the removal or reading as none by itself. A
    // projectile is never selected, grouped, carried, waited for or named by a player.
    struct Kind {
      const char* name;
      bool projectiles;
      std::function<bool(RemovalWorld&)> gone;
    } kinds[] = {
        {"target", true, [](RemovalWorld& r) { return r.hunter->Target == nullptr; }},
        {"link", true, [](RemovalWorld& r) { return r.hunter->Link == nullptr; }},
        {"hit roll target", true, [](RemovalWorld& r) { return r.hunter->HitRollTarget == nullptr; }},
        {"order's target", true, [](RemovalWorld& r) { return r.hunter->Orders[0].Target == nullptr; }},
        {"headquarters", false, [](RemovalWorld& r) { return r.first->Headquarters == nullptr; }},
        {"wall under construction", false,
         [](RemovalWorld& r) { return r.first->ai.WallUnderConstruction == nullptr; }},
        {"type saved for", false, [](RemovalWorld& r) { return r.first->SavedForType == nullptr; }},
        {"attack target", false, [](RemovalWorld& r) { return r.first->AttackTarget == nullptr; }},
        {"attack object", false, [](RemovalWorld& r) { return r.first->AttackObject == nullptr; }},
        {"selection's leader", false, [](RemovalWorld& r) { return r.first->Selection.Leader == nullptr; }},
        {"group's leader", false,
         [](RemovalWorld& r) {
           for (Player* player : r.world.players) {
             for (AIGroup* group : player->Groups) {
               if (group->Leader != nullptr) return false;
             }
           }
           return true;
         }},
        {"selection", false, [](RemovalWorld& r) { return r.first->Selection.Members.Count() == 0; }},
        {"command menu", false, [](RemovalWorld& r) { return r.host.menuRebuilds == 1; }},
        {"groups", false,
         [](RemovalWorld& r) {
           // The groups themselves may stay in their player's list; only their members have to be
           // gone.
           for (Player* player : r.world.players) {
             for (AIGroup* group : player->Groups) {
               if (group->Members.Count() != 0) return false;
             }
           }
           return true;
         }},
        {"transport job", false, [](RemovalWorld& r) { return r.world.transportJobs.Count() == 0; }},
        {"path requests", false, [](RemovalWorld& r) { return r.world.paths.pathRequests == nullptr; }},
        {"waiting unit's path state", false,
         [victim](RemovalWorld& r) { return (r.soldier == victim ? r.hunter : r.soldier)->PathState == 0; }},
        {"placement object", false, [](RemovalWorld& r) { return r.world.placementObject == nullptr; }},
    };
    for (const Kind& kind : kinds) {
      if (projectile && !kind.projectiles) continue;
      EXPECT_TRUE(kind.gone(w)) << kind.name;
    }
    // Every other object was examined once: the derived lists hold exactly the survivors that qualify.
    int32_t owned = 0;
    // Each test adds 0 or 1. Projectiles have an owner too but are not player objects, so they are
    // left out of the count.
    for (const Unit* object : w.world.objects) owned += object->Owner && !object->HasClassFlags(ClassFlag::Ammo);
    EXPECT_EQ(w.world.playerObjects.Count(), owned);
  }
}

TEST_F(WorldObjectListTest, AddingHoldsThePositionOnTheMapAndATreeSortsTheList) {
  RecordingHost host;
  Player owner;
  World world;
  world.SetHost(&host);
  world.SetMapSize(10, 10, 48, 48);
  // Ten tiles of 48 give 9 * 48 - 1 = 431 as the largest coordinate. The unit placed at (-5, 1000)
  // is therefore held at x 0 and at the world's height.
  EXPECT_EQ(world.worldWidth, 9 * 48 - 1.0f);
  Unit* outside = MakeUnit(-5, 1000);
  Unit* owned = MakeUnit(50, 50, ClassFlag::Unit, 0, &owner);
  Unit* tree = MakeUnit(60, 60, 0, ClassFlag2::Tree);
  EXPECT_EQ(world.AddObject(nullptr), E_POINTER);
  EXPECT_EQ(world.AddObject(outside), S_OK);
  EXPECT_EQ(outside->Pos.x, 0.0f);
  EXPECT_EQ(outside->Pos.y, world.worldHeight);
  // The mark is cleared so that the next checks see only what each single add does to it: an owned
  // unit leaves it alone and a tree sets it.
  world.objectListChanged = 0;
  EXPECT_EQ(world.AddObject(owned), S_OK);
  EXPECT_EQ(world.objectListChanged, 0);
  EXPECT_EQ(world.AddObject(tree), S_OK);
  EXPECT_EQ(world.objectListChanged, 1);
  // Unowned units sort before owned ones; the owned one ends last.
  EXPECT_EQ(world.objects[2], owned);
  // Both indexes are inclusive, so a single tree has the same first and last index.
  EXPECT_EQ(world.firstTreeIndex, world.lastTreeIndex);
  EXPECT_EQ(world.objects[world.firstTreeIndex], tree);
  world.DeleteAllObjects();
  world.SetHost(nullptr);
}

TEST_F(WorldObjectListTest, AnEvenFootprintAtTheLowEdgeIsPulledOntoTheMapAndStaysListed) {
  Player owner;
  World world;
  world.SetMapSize(10, 10, 48, 48);
  Unit* wide = MakeUnit(10, 300, ClassFlag::Mobile, 0, &owner);
  wide->Width = 2;
  Unit* tall = MakeUnit(300, 5, ClassFlag::Mobile, 0, &owner);
  tall->Height = 2;
  world.AddObject(wide);
  world.AddObject(tall);
  // The second pass shows that the corrected position holds and that neither unit drops out of the
  // lists once it has been moved.
  for (int frame = 0; frame < 2; ++frame) {
    world.UpdateObjectList();
    EXPECT_EQ(world.playerObjects.Count(), 2) << "frame " << frame;
    EXPECT_TRUE(AnyCellHolds(world, wide));
    EXPECT_TRUE(AnyCellHolds(world, tall));
  }
  // The limit is half a tile of 48. From 24, half a tile to the left is still 0, while from the
  // original 10 it would be -14 and off the map.
  EXPECT_EQ(wide->Pos.x, 24.0f);
  EXPECT_EQ(tall->Pos.y, 24.0f);
}

TEST_F(WorldObjectListTest, TreeRunsHoldOnlyTreesSoOtherObjectsNeverStayBehind) {
  World world;
  world.SetMapSize(8, 8, 48, 48);
  // An unowned rock listed before the trees of its cell, then moved away and later removed.
  Unit* rock = MakeUnit(20, 20);
  world.AddObject(rock);
  Unit* tree = MakeUnit(30, 30, 0, ClassFlag2::Tree);
  world.AddObject(tree);
  // The case needs the rock in front of the tree. If the list put the tree first, a run that
  // wrongly took in the rock would go unnoticed.
  ASSERT_EQ(world.objects[0], rock);
  world.UpdateObjectList();
  // Trees stand at the front of their cell and are counted there, because that run is kept from
  // one pass to the next. The rock shares cell 0 but must stay out of the count, or it would be
  // kept in the cell after moving away.
  EXPECT_EQ(world.spatial.cellTreeCounts[0], 1);
  EXPECT_EQ(world.spatial.cells[0][0], tree);
  rock->Pos = {300, 300};
  world.UpdateObjectList();
  EXPECT_FALSE(Holds(world.spatial.cells[0], rock));
  // The tree did not move, so its entry was kept and not filed again.
  EXPECT_EQ(world.spatial.treesKept, 1);
  rock->ClassFlags2 |= ClassFlag2::Remove;
  tree->ClassFlags2 |= ClassFlag2::Remove;
  // With the tree gone its kept run must be given up too, otherwise the cell would go on holding a
  // deleted object.
  world.UpdateObjectList();
  EXPECT_EQ(world.objectsDeleted, 2);
  for (const SpatialCell& cell : world.spatial.cells) EXPECT_EQ(cell.Count(), 0);
  EXPECT_EQ(world.spatial.cellTreeCounts[0], 0);
}

TEST_F(WorldObjectListTest, UnlinkObjectDestroysTheWholePartTreeAndDeleteAllEmptiesTheWorld) {
  RecordingHost host;
  Player owner;
  World world;
  world.SetHost(&host);
  world.SetMapSize(10, 10, 48, 48);
  EXPECT_EQ(world.UnlinkObject(nullptr), 1);

  Unit* probe = MakeUnit(100, 100);
  Obj* group = new Obj();
  Obj* picture = new Obj();
  Unit* turret = new Unit();
  group->Children.Add(picture);
  // An empty child slot is allowed in a part tree, and the walk has to step over it.
  group->Children.Add(nullptr);
  probe->Children.Add(group);
  probe->Children.Add(turret);
  // The probe was never added to the world, so this also shows that an object outside the object
  // list can be destroyed with all its parts.
  EXPECT_EQ(world.UnlinkObject(probe), 0);
  EXPECT_EQ(CurrentObjectPools()->obj.Used(), 0u);
  EXPECT_EQ(CurrentObjectPools()->unit.Used(), 0u);
  // Parts go before the object that holds them, each told as leaving.
  EXPECT_EQ(host.destroyed, (std::vector<const Obj*>{picture, group, turret, probe}));

  // The five gates mix the kinds: the second and fourth are trees, and the first two have an
  // owner. The emptying thus has to clear the tree runs, the player objects and the gates
  // together.
  for (int i = 0; i < 5; ++i)
    world.AddObject(MakeUnit(50.0f * i, 80, ClassFlag::Gate, i % 2 ? ClassFlag2::Tree : 0u, i < 2 ? &owner : nullptr));
  world.gates.Add(world.objects[0]);
  world.UpdateObjectList();
  EXPECT_EQ(world.DeleteAllObjects(), 0);
  EXPECT_EQ(world.objects.Count(), 0);
  EXPECT_EQ(world.playerObjects.Count(), 0);
  EXPECT_EQ(world.gates.Count(), 0);
  EXPECT_EQ(world.obstacles.Count(), 0);
  for (const SpatialCell& cell : world.spatial.cells) EXPECT_EQ(cell.Count(), 0);
  EXPECT_EQ(CurrentObjectPools()->unit.Used(), 0u);
  world.SetHost(nullptr);
}

TEST_F(WorldObjectListTest, FindObjectByIdSeesOnlyPlayerObjects) {
  Player owner;
  World world;
  world.SetMapSize(10, 10, 48, 48);
  Unit* tank = MakeUnit(100, 100, ClassFlag::Mobile, 0, &owner);
  Unit* shell = MakeUnit(100, 100, ClassFlag::Ammo, 0, &owner);
  Unit* rock = MakeUnit(200, 200);
  for (Unit* unit : {tank, shell, rock}) world.AddObject(unit);
  // The search looks in the list of player objects, which the pass fills. Before it even the tank
  // would not be found.
  world.UpdateObjectList();
  EXPECT_EQ(world.FindObjectById(tank->UnitId), tank);
  // The shell has the same owner as the tank but is listed as a projectile, and the rock has no
  // owner, so neither can be found by its number.
  EXPECT_EQ(world.FindObjectById(shell->UnitId), nullptr);
  EXPECT_EQ(world.FindObjectById(rock->UnitId), nullptr);
  EXPECT_EQ(world.projectiles.Count(), 1);
}

TEST_F(WorldObjectListTest, PathRequestsAreWithdrawnForTheUnitAndOnlyOnRequestForThoseAimedAtIt) {
  World world;
  Unit* walker = MakeUnit(0, 0);
  Unit* goal = MakeUnit(0, 0);
  walker->PathState = 3;
  PathRequest* aimed = new PathRequest();
  aimed->unit = walker;
  aimed->order.Target = goal;
  world.paths.pathRequests = aimed;
  // With 0 only requests made by the unit itself are withdrawn. The goal made none, so the
  // walker's request and state stay as they are.
  world.paths.RemovePathRequests(goal, 0);
  EXPECT_EQ(world.paths.pathRequests, aimed);
  EXPECT_EQ(walker->PathState, 3);
  // With 1 the requests aimed at the unit go as well, and the walker that was waiting for its path
  // is set free.
  world.paths.RemovePathRequests(goal, 1);
  EXPECT_EQ(world.paths.pathRequests, nullptr);
  EXPECT_EQ(walker->PathState, 0);
  // Neither unit was added to the world, so the test has to delete them itself.
  delete walker;
  delete goal;
}

}  // namespace
