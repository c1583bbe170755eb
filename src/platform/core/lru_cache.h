#pragma once
// A cache that lets its least recently used entries go first: rendered text, decoded picture files.
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace platform::detail {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
  public:
    // nullptr when absent. A hit becomes the most recently used entry.
    Value* Find(const Key& key) {
        auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return &found->second->value;
    }

    // Whether `key` is kept, without making it the most recently used.
    bool Contains(const Key& key) const { return index_.count(key) != 0; }

    // Adds (or replaces) an entry of `bytes` as the most recently used one.
    Value& Insert(const Key& key, Value value, std::size_t bytes) {
        auto old = index_.find(key);
        if (old != index_.end()) Erase(old->second);
        entries_.push_front(Entry{key, std::move(value), bytes});
        index_.emplace(key, entries_.begin());
        bytes_ += bytes;
        return entries_.front().value;
    }

    // While over() holds, lets entries go from the least recently used on, passing over those
    // that mayGo(value) refuses.
    template <class Over, class MayGo>
    void Evict(Over over, MayGo mayGo) {
        for (auto it = entries_.end(); over() && it != entries_.begin();) {
            --it;
            if (!mayGo(static_cast<const Value&>(it->value))) continue;
            it = Erase(it);
        }
    }

    template <class Pred>
    void EraseIf(Pred pred) {
        for (auto it = entries_.begin(); it != entries_.end();)
            it = pred(it->value) ? Erase(it) : std::next(it);
    }

    void Clear() {
        entries_.clear();
        index_.clear();
        bytes_ = 0;
    }

    std::size_t Count() const { return entries_.size(); }
    std::size_t Bytes() const { return bytes_; }

  private:
    struct Entry {
        Key key;
        Value value;
        std::size_t bytes;
    };
    using Iterator = typename std::list<Entry>::iterator;

    Iterator Erase(Iterator it) {
        bytes_ -= it->bytes;
        index_.erase(it->key);
        return entries_.erase(it);
    }

    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, Iterator, Hash> index_;
    std::size_t bytes_ = 0;
};

}  // namespace platform::detail
