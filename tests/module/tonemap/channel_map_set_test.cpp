// Creating a channel map set and selecting maps by id.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/testkit/faults.h"
#include "support/memory_block.h"
#include "tonemap/channel_map_set.h"

namespace {

// Checks a set of tone maps from which one is picked by id. ChannelMapSetSelect finds the slot as
// id minus MAP_MASTER and mirrors the map when it is an ink, from MAP_CYAN upward. With a last
// argument of 0 it only selects; with 1 it also moves the current map's contents into the chosen
// slot, resets the slot they came from and records the id. Tables are not rebuilt by a selection,
// so ToneMapBuild has to follow a change of settings.
const int kFlippedDiagonal[11] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};

class ChannelMaps : public ::testing::Test {
protected:
    void SetUp() override {
        set = ChannelMapSetCreate(nullptr);
        ASSERT_NE(set, nullptr);
        // A raw byte copy, because Unchanged compares raw bytes, and padding has to match along
        // with the fields.
        std::memcpy(&fresh, set, sizeof fresh);
    }
    void TearDown() override {
        MemoryBlockFree(set);
        win32::testkit::ClearAllocFaults();
    }
    bool Unchanged() const { return std::memcmp(set, &fresh, sizeof fresh) == 0; }

    ChannelMapSet* set = nullptr;
    ChannelMapSet fresh;
};

TEST_F(ChannelMaps, NewSetHasDiagonalMapsAndNoCurrentId) {
    EXPECT_EQ(set->currentId, MAP_NONE);
    for (const ToneMap& map : set->maps) {
        EXPECT_EQ(map.pointCount, 11);
        EXPECT_EQ(map.flipped, 0);
        for (int v = 0; v < 256; ++v) ASSERT_EQ(map.table[v], v);
    }
    // Creating over an existing set resets it.
    set->maps[3].table[9] = 0;
    set->currentId = MAP_RED;
    // A set passed in is reused: the same pointer comes back, and the altered table entry and id
    // are overwritten.
    EXPECT_EQ(ChannelMapSetCreate(set), set);
    EXPECT_TRUE(Unchanged());
}

TEST_F(ChannelMaps, CreateFailsCleanlyWhenOutOfMemory) {
    size_t before = win32::testkit::LiveGlobalBlocks();
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(ChannelMapSetCreate(nullptr), nullptr);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), before);
}

TEST_F(ChannelMaps, IdsOutsideTheRangeGiveNull) {
    for (uint16_t id : {0, 11400, 11409, 65535}) {
        // With 0 as the last argument a refused id leaves the whole set as it was. With 1 it does
        // not, as the last test of the file shows.
        EXPECT_EQ(ChannelMapSetSelect(set, id, 0), nullptr) << id;
        EXPECT_TRUE(Unchanged()) << id;
    }
    EXPECT_EQ(ChannelMapSetSelect(nullptr, MAP_RED, 0), nullptr);
}

TEST_F(ChannelMaps, SelectionFlipsOnlyTheInkMaps) {
    // Each id is selected once only, since selecting an ink a second time would mirror it back.
    for (uint16_t id = MAP_MASTER; id <= MAP_BLACK; ++id) {
        ToneMap* map = ChannelMapSetSelect(set, id, 0);
        ASSERT_EQ(map, &set->maps[id - MAP_MASTER]);
        bool ink = id >= MAP_CYAN;
        EXPECT_EQ(map->flipped, ink ? 1 : 0) << id;
        for (int i = 0; i < 11; ++i) {
            // A mirrored point i is 255 minus point 10 - i of the diagonal, so point 1 is 255 -
            // 230 = 25.
            int expected = ink ? kFlippedDiagonal[i] : fresh.maps[0].points[i].x;
            EXPECT_EQ(map->points[i].x, expected) << id;
            EXPECT_EQ(map->points[i].y, expected) << id;
        }
        EXPECT_EQ(std::memcmp(map->table, fresh.maps[0].table, 256), 0) << "no rebuild";
    }
    // The id is recorded only when contents are moved, so plain selections leave no current map.
    EXPECT_EQ(set->currentId, MAP_NONE);
}

TEST_F(ChannelMaps, BlackMapBuildsLikeAnUnflippedMap) {
    ToneMap* black = ChannelMapSetSelect(set, MAP_BLACK, 0);
    black->threshold = 51;
    ToneMapBuild(black);
    // Threshold 51 cuts at (51 * 255 + 50) / 100 = 130. The map is mirrored at this point, and the
    // build has to give the same cut as for an unmirrored one.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(black->table[v], v < 130 ? 0 : 255) << v;
}

TEST_F(ChannelMaps, SelectingAnInkMapTwiceRestoresItsPoints) {
    for (uint16_t id : {MAP_CYAN, MAP_MAGENTA, MAP_YELLOW, MAP_BLACK}) {
        ToneMap* map = &set->maps[id - MAP_MASTER];
        map->offset = 12;
        ToneMap before = *map;
        ChannelMapSetSelect(set, id, 0);
        // Mirroring negates the offset as well as the points, so the second selection brings back
        // 12.
        EXPECT_EQ(map->offset, -12);
        ChannelMapSetSelect(set, id, 0);
        EXPECT_EQ(std::memcmp(map->points, before.points, sizeof map->points), 0) << id;
        EXPECT_EQ(map->offset, 12);
        EXPECT_EQ(std::memcmp(map->table, before.table, 256), 0) << id;
    }
}

TEST_F(ChannelMaps, MoveCurrentCarriesTheContentsToTheSelectedSlot) {
    set->maps[0].threshold = 42;  // slot 0 is the source while no map is current
    ToneMap* red = ChannelMapSetSelect(set, MAP_RED, 1);
    ASSERT_EQ(red, &set->maps[1]);
    EXPECT_EQ(red->threshold, 42);
    // The contents are moved and not copied: the source slot is back at its reset state.
    EXPECT_EQ(set->maps[0].threshold, 0);
    EXPECT_EQ(set->currentId, MAP_RED);

    // Selecting the current id keeps its contents.
    EXPECT_EQ(ChannelMapSetSelect(set, MAP_RED, 1)->threshold, 42);

    // Moving on to cyan: the red slot is reset, cyan gets the contents, flipped.
    ToneMap* cyan = ChannelMapSetSelect(set, MAP_CYAN, 1);
    // The contents have now gone from slot 0 through red to cyan, and the flipped flag is set
    // because cyan is an ink.
    EXPECT_EQ(cyan->threshold, 42);
    EXPECT_EQ(cyan->flipped, 1);
    EXPECT_EQ(set->maps[1].threshold, 0);
    EXPECT_EQ(set->currentId, MAP_CYAN);
}

TEST_F(ChannelMaps, MoveCurrentToABadIdResetsTheSourceAndRecordsTheId) {
    set->maps[0].threshold = 42;
    // Null here does not mean that nothing happened: the source slot loses its contents and the
    // refused id becomes the current one.
    EXPECT_EQ(ChannelMapSetSelect(set, 9, 1), nullptr);
    EXPECT_EQ(set->maps[0].threshold, 0);
    EXPECT_EQ(set->currentId, 9);
    // With a current map, that map is the one reset.
    ChannelMapSetSelect(set, MAP_GREEN, 1);
    // Green is slot 2 and is current now, so the next refused move resets this slot and not slot
    // 0.
    set->maps[2].threshold = 7;
    EXPECT_EQ(ChannelMapSetSelect(set, 20000, 1), nullptr);
    EXPECT_EQ(set->maps[2].threshold, 0);
    EXPECT_EQ(set->currentId, 20000);
}

}  // namespace
