#include "engine/scratch.h"

#include <atomic>
#include <cstdlib>
#include <limits>

namespace velmora {

namespace {

void* systemAllocate(std::uint64_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max()) {
        return nullptr;
    }
    // malloc(0) may return nullptr, which would read as a failure.
    return std::malloc(bytes == 0 ? 1 : static_cast<std::size_t>(bytes));
}

std::atomic<AllocateFunction> currentAllocator{&systemAllocate};

}  // namespace

void* allocateBlock(std::uint64_t bytes)
{
    return currentAllocator.load(std::memory_order_acquire)(bytes);
}

void releaseBlock(void* block) noexcept
{
    std::free(block);
}

void* failingAllocate(std::uint64_t)
{
    return nullptr;
}

ScopedAllocator::ScopedAllocator(AllocateFunction allocate)
    : m_previous(currentAllocator.exchange(allocate, std::memory_order_acq_rel))
{
}

ScopedAllocator::~ScopedAllocator()
{
    currentAllocator.store(m_previous, std::memory_order_release);
}

ScratchBlock::ScratchBlock(RunState& run, std::uint64_t bytes) : m_run(run)
{
    run.memoryBytes = bytes;
    m_block = allocateBlock(bytes);
    if (m_block == nullptr) {
        run.error = RunError::OutOfMemory;
        return;
    }
    run.scratch = m_block;
}

ScratchBlock::~ScratchBlock()
{
    if (m_block != nullptr) {
        m_run.scratch = nullptr;
        releaseBlock(m_block);
    }
}

}  // namespace velmora
