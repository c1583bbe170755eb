// Handles: never 0 or negative, dead once released, and never alive again under another resource.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/core/handle_table.h"

namespace {

using platform::HandleKind;
using platform::HandleTable;

// Each table holds just its first entry, so position alone could not tell the two handles apart.
// The kind has to be part of the handle, and Get must compare it with the table's own kind.
TEST(HandleTable, HandlesArePositiveAndNameTheirKind) {
    HandleTable<int> images(HandleKind::Image);
    HandleTable<int> sounds(HandleKind::Sound);
    const int image = images.Add(std::make_unique<int>(1));
    const int sound = sounds.Add(std::make_unique<int>(2));
    EXPECT_GT(image, 0);
    EXPECT_GT(sound, 0);
    EXPECT_EQ(platform::KindOf(image), HandleKind::Image);
    EXPECT_EQ(sounds.Get(image), nullptr) << "an image handle must not reach a sound";
    for (int bad : {-1, 0}) EXPECT_EQ(images.Get(bad), nullptr);
}

TEST(HandleTable, ReleasedHandleStaysDeadWhenItsSlotIsReused) {
    HandleTable<int> table(HandleKind::Sound);
    const int first = table.Add(std::make_unique<int>(1));
    // Remove gives back the resource for a live handle and null for a dead one. The returned
    // object is dropped here, which leaves the place free for the next Add.
    ASSERT_NE(table.Remove(first), nullptr);
    const int second = table.Add(std::make_unique<int>(2));
    EXPECT_NE(first, second);
    EXPECT_EQ(table.Get(first), nullptr);
    // The stale Remove comes before the lookups of the second handle, so those also show that the
    // new entry survived it.
    EXPECT_EQ(table.Remove(first), nullptr) << "releasing a stale handle must not free the new resource";
    ASSERT_NE(table.Get(second), nullptr);
    EXPECT_EQ(*table.Get(second), 2);
}

TEST(HandleTable, AStaleHandleNeverMatchesAgainEvenAfterManyReuses) {
    // A ripple keeps its echo's handle for a long time; thousands of sounds may come and go meanwhile.
    HandleTable<int> table(HandleKind::Sound);
    const int stale = table.Add(std::make_unique<int>(0));
    table.Remove(stale);
    // The set starts with the stale handle, so its return would count as a repeat just like that
    // of a later one.
    std::set<int> seen{stale};
    // Each pass removes what it added, so at most one entry is live and a freed slot can be taken
    // again and again. The handles must still differ across all 20000 passes.
    for (int i = 0; i < 20000; ++i) {
        const int h = table.Add(std::make_unique<int>(i));
        ASSERT_TRUE(seen.insert(h).second) << "handle " << h << " came back after " << i << " reuses";
        EXPECT_EQ(table.Get(stale), nullptr);
        table.Remove(h);
    }
    // Count covers live entries only; the 20001 removed ones leave nothing behind.
    EXPECT_EQ(table.Count(), 0u);
}

}  // namespace
