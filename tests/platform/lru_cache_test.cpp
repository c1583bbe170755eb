// The cache behind rendered text and kept picture files: what goes first when it is over budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/lru_cache.h"

namespace {

using Cache = platform::detail::LruCache<std::string, int>;

TEST(LruCache, LeastRecentlyUsedGoFirstPassingOverRefusedOnes) {
    struct Case {
        const char* name;
        std::size_t budget;     // bytes kept after the eviction
        int refused;            // value mayGo refuses (-1: none)
        std::vector<std::string> kept;
    };
    // Inserted a (1 byte), b (2), c (4), then a found again: a is the newest, b the oldest.
    const Case cases[] = {
        {"within budget", 7, -1, {"a", "b", "c"}},
        {"the oldest goes", 5, -1, {"a", "c"}},
        {"down to the newest", 1, -1, {"a"}},
        {"a refused oldest stays", 5, 2, {"a", "b"}},
        {"nothing fits", 0, -1, {}},
    };
    for (const Case& c : cases) {
        Cache cache;
        cache.Insert("a", 1, 1);
        cache.Insert("b", 2, 2);
        cache.Insert("c", 3, 4);
        ASSERT_NE(cache.Find("a"), nullptr);
        cache.Evict([&] { return cache.Bytes() > c.budget; }, [&](const int& v) { return v != c.refused; });
        std::vector<std::string> kept;
        for (const char* key : {"a", "b", "c"}) {
            if (cache.Contains(key)) kept.push_back(key);
        }
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(cache.Count(), c.kept.size()) << c.name;
    }
}

TEST(LruCache, ReplacingAnEntryCountsItsBytesOnce) {
    Cache cache;
    cache.Insert("a", 1, 10);
    cache.Insert("a", 2, 3);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), 3u);
    EXPECT_EQ(*cache.Find("a"), 2);
    cache.EraseIf([](const int& v) { return v == 2; });
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(cache.Find("a"), nullptr);
}

}  // namespace
