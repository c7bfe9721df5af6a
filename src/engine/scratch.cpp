#include "engine/scratch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/parallel_chunks.h"
#include "engine/run_control.h"

namespace velmora {

namespace {

/// Fresh blocks that can be held at once: the data, the scratch, a grown
/// stack and blocks on their way back, with room to spare. A block beyond
/// them comes from the C library's heap.
constexpr std::size_t kMaxFreshBlocks = 32;

/// Pages touched between two tests of the cancel flag (2 MiB, well under a
/// millisecond even when the first touches are slow).
constexpr std::uint64_t kTouchChunk = 2u << 20;

/// How often a wait for releases looks at the cancel flag.
constexpr std::chrono::milliseconds kReleasePoll{1};

/// The fresh blocks held now, with their sizes, for releaseBlock.
class FreshBlocks {
public:
    bool add(void* block, std::size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        for (Entry& entry : m_entries) {
            if (entry.block == nullptr) {
                entry = {block, bytes};
                return true;
            }
        }
        return false;
    }
    /// The size of `block` when it is a fresh block (then forgotten), else 0.
    std::size_t remove(void* block)
    {
        const std::lock_guard lock(m_mutex);
        for (Entry& entry : m_entries) {
            if (entry.block == block) {
                entry.block = nullptr;
                return entry.bytes;
            }
        }
        return 0;
    }

private:
    struct Entry {
        void* block = nullptr;
        std::size_t bytes = 0;
    };
    std::mutex m_mutex;
    std::array<Entry, kMaxFreshBlocks> m_entries{};
};

FreshBlocks& freshBlocks()
{
    static FreshBlocks blocks;
    return blocks;
}

/// Unmappings handed to threads of their own and not finished yet. Never
/// destroyed, so that a thread still unmapping while the program ends finds
/// it intact.
struct PendingReleases {
    std::mutex mutex;
    std::condition_variable done;
    unsigned count = 0;
};

PendingReleases& pendingReleases()
{
    static auto* pending = new PendingReleases;
    return *pending;
}

void unmapInBackground(void* block, std::size_t bytes) noexcept
{
    PendingReleases& pending = pendingReleases();
    const auto finished = [&pending] {
        {
            const std::lock_guard lock(pending.mutex);
            --pending.count;
        }
        pending.done.notify_all();
    };
    {
        const std::lock_guard lock(pending.mutex);
        ++pending.count;
    }
    try {
        std::thread([block, bytes, finished] {
            munmap(block, bytes);
            finished();
        }).detach();
    } catch (const std::exception&) {
        munmap(block, bytes);  // no thread to be had: here, then
        finished();
    }
}

void* systemAllocate(std::uint64_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max()) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(bytes);
    if (bytes >= kFreshBlockBytes) {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            return nullptr;
        }
        if (freshBlocks().add(block, size)) {
            return block;
        }
        munmap(block, size);
    }
    // malloc(0) may return nullptr, which would read as a failure.
    return std::malloc(bytes == 0 ? 1 : size);
}

std::atomic<AllocateFunction> currentAllocator{&systemAllocate};

/// Touches every page of `block` on several threads; false when a cancel
/// stopped it.
bool touchPages(const CancelToken& cancel, void* block, std::uint64_t bytes)
{
    static const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const auto threads = static_cast<unsigned>(std::clamp<std::uint64_t>(bytes / kTouchBytesPerThread, 1, cores));
    auto* const bytesOf = static_cast<unsigned char*>(block);
    return forEachChunk(cancel, bytes, kTouchChunk, threads, [bytesOf](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t b = begin; b < end; b += page) {
            bytesOf[b] = 0;
        }
    });
}

}  // namespace

void* allocateBlock(std::uint64_t bytes)
{
    return currentAllocator.load(std::memory_order_acquire)(bytes);
}

void releaseBlock(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    const std::size_t bytes = freshBlocks().remove(block);
    if (bytes == 0) {
        std::free(block);
    } else if (bytes >= kBackgroundReleaseBytes) {
        unmapInBackground(block, bytes);
    } else {
        munmap(block, bytes);
    }
}

bool waitForReleases(const CancelToken& cancel)
{
    PendingReleases& pending = pendingReleases();
    std::unique_lock lock(pending.mutex);
    // The token has its own wake-up; a cancel is seen within the poll interval.
    while (!pending.done.wait_for(lock, kReleasePoll, [&pending] { return pending.count == 0; })) {
        if (cancel.requested()) {
            return false;
        }
    }
    return !cancel.requested();
}

void waitForReleases()
{
    PendingReleases& pending = pendingReleases();
    std::unique_lock lock(pending.mutex);
    pending.done.wait(lock, [&pending] { return pending.count == 0; });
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
    if (bytes >= kFreshBlockBytes && !touchPages(run.cancel, m_block, bytes)) {
        run.scratch = nullptr;
        releaseBlock(m_block);
        throw RunAborted{};
    }
}

ScratchBlock::~ScratchBlock()
{
    if (m_block != nullptr) {
        m_run.scratch = nullptr;
        releaseBlock(m_block);
    }
}

}  // namespace velmora
