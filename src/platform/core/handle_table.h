#pragma once
// The handle tables behind the API. A handle packs its kind, a slot and the slot's generation, so a
// released handle never comes back to life naming another resource, and no handle is 0 or negative
// (a scene's untouched handle members hold 0, and releasing 0 must release nothing).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handle.h"

namespace platform {

enum class HandleKind : int { Image = 1, Sound = 2, Font = 3 };

inline HandleKind KindOf(Handle h) {
    return static_cast<HandleKind>((static_cast<unsigned>(h) >> 28) & 7u);
}

template <typename T>
class HandleTable {
  public:
    explicit HandleTable(HandleKind kind) : kind_(kind) {}

    Handle Add(std::unique_ptr<T> item) {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots_.size());
            if (slot >= kMaxSlots) return kInvalidHandle;
            slots_.push_back({});
        }
        Slot& s = slots_[slot];
        s.item = std::move(item);
        return Pack(slot, s.generation);
    }

    // nullptr for -1, for a handle of another kind and for a released handle.
    T* Get(Handle h) const {
        if (h <= 0 || KindOf(h) != kind_) return nullptr;
        const std::uint32_t slot = static_cast<std::uint32_t>(h) & kSlotMask;
        const std::uint32_t generation = (static_cast<std::uint32_t>(h) >> kSlotBits) & kGenerationMask;
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.item.get() : nullptr;
    }

    // Takes the item out; its handle and every copy of it become invalid. nullptr if not valid.
    std::unique_ptr<T> Remove(Handle h) {
        if (Get(h) == nullptr) return nullptr;
        const std::uint32_t slot = static_cast<std::uint32_t>(h) & kSlotMask;
        Slot& s = slots_[slot];
        std::unique_ptr<T> item = std::move(s.item);
        s.generation = (s.generation + 1) & kGenerationMask;
        // A slot whose generations have run out is retired rather than reused, so a handle kept
        // long after its release can never match a later resource.
        if (s.generation != 0) free_.push_back(slot);
        return item;
    }

    template <typename F>
    void ForEach(F&& f) const {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].item) f(Pack(i, slots_[i].generation), *slots_[i].item);
        }
    }

    void Clear() {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].item) Remove(Pack(i, slots_[i].generation));
        }
    }

    std::size_t Count() const {
        std::size_t live = 0;
        for (const Slot& s : slots_) live += s.item ? 1 : 0;
        return live;
    }

  private:
    static constexpr int kSlotBits = 16;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr std::uint32_t kMaxSlots = kSlotMask;
    static constexpr std::uint32_t kGenerationMask = (1u << 12) - 1;

    struct Slot {
        std::unique_ptr<T> item;
        std::uint32_t generation = 0;
    };

    Handle Pack(std::uint32_t slot, std::uint32_t generation) const {
        return static_cast<Handle>((static_cast<std::uint32_t>(kind_) << 28) | (generation << kSlotBits) |
                                   slot);
    }

    HandleKind kind_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace platform
