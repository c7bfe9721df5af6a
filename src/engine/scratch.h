#pragma once
// Memory blocks for benchmark data and algorithm scratch: one allocation
// function that reports failure instead of throwing, replaceable in tests.

#include <cstdint>

#include "engine/run_state.h"

namespace velmora {

/// Signature of the allocator behind every block; returns nullptr on failure.
using AllocateFunction = void* (*)(std::uint64_t bytes);

/// A block of `bytes` bytes, or nullptr when it cannot be had (sizes beyond
/// the address space included). Never throws.
void* allocateBlock(std::uint64_t bytes);
/// Releases a block from allocateBlock; nullptr is ignored.
void releaseBlock(void* block) noexcept;

/// Replaces the allocator until the object goes out of scope (tests only).
class ScopedAllocator {
public:
    explicit ScopedAllocator(AllocateFunction allocate);
    ~ScopedAllocator();
    ScopedAllocator(const ScopedAllocator&) = delete;
    ScopedAllocator& operator=(const ScopedAllocator&) = delete;

private:
    AllocateFunction m_previous;
};

/// An allocator that always fails, for ScopedAllocator.
void* failingAllocate(std::uint64_t bytes);

/// The scratch protocol: records the requested size in memoryBytes, requests
/// the block, and on failure sets error to OutOfMemory; on success records the
/// block in the run's scratch until the object goes out of scope (also when
/// the algorithm is abandoned by cancel or stack exhaustion).
class ScratchBlock {
public:
    ScratchBlock(RunState& run, std::uint64_t bytes);
    ~ScratchBlock();
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;

    /// False when the request failed; the algorithm then returns at once.
    explicit operator bool() const noexcept { return m_block != nullptr; }
    template <class T>
    [[nodiscard]] T* as() const noexcept
    {
        return static_cast<T*>(m_block);
    }

private:
    RunState& m_run;
    void* m_block;
};

}  // namespace velmora
