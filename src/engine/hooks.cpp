/*
 * Paces and draws the steps of an animated run, and throws the exceptions that end a run early.
 * The pass, comparison, write and exchange hooks test for cancel before anything else. Those that
 * pause all go through waitForNextStep and share the run's paceReference.
 */
#include "engine/hooks.h"

namespace velmora {

void waitForNextStep(RunState& run)
{
    // All arithmetic is modulo 2^32, like the tick count itself.
    const std::uint32_t delay = run.delayMs.load(std::memory_order_relaxed);
    const std::uint32_t now = run.clock->now();
    const std::uint32_t t = now - delay;
    if (t <= run.paceReference) {
        run.clock->sleepFor(run.paceReference - t, run.cancel);
        // Advances by the delay, not to the actual wake time, so oversleeping does not add up:
        // with reference 1000, delay 50 and now 1030, t is 980, the sleep 20 and the new reference
        // 1050.
        run.paceReference += delay;
    } else {
        run.paceReference = t;
    }
    if (run.cancel.requested()) {
        throw RunAborted{};
    }
}

void throwRunAborted()
{
    throw RunAborted{};
}

void throwStackExhausted()
{
    throw StackExhausted{};
}

void AnimatedHooks::pacePass()
{
    // Tested even when no pause follows, so a run with delay 0 still stops here.
    checkCancel();
    if (pausesAt(DelayPosition::AfterEachPass)) {
        waitForNextStep(m_run);
    }
}

void AnimatedHooks::showComparison(std::uint32_t a, std::uint32_t b)
{
    checkCancel();
    if (!pausesAt(DelayPosition::AfterEachComparison)) {
        return;
    }
    const std::uint32_t highlightA = a;
    const std::uint32_t highlightB = b;
    draw(highlightA, true);
    draw(highlightB, true);
    waitForNextStep(m_run);
    draw(highlightA, false);
    draw(highlightB, false);
}

void AnimatedHooks::showComparison(std::uint32_t a)
{
    checkCancel();
    if (!pausesAt(DelayPosition::AfterEachComparison)) {
        return;
    }
    const std::uint32_t highlightA = a;
    draw(highlightA, true);
    waitForNextStep(m_run);
    draw(highlightA, false);
}

void AnimatedHooks::showWrite(std::uint32_t position)
{
    checkCancel();
    if (m_run.animated) {
        draw(position, false);
    }
}

void AnimatedHooks::paceExchange()
{
    checkCancel();
    if (pausesAt(DelayPosition::AfterEachExchange)) {
        waitForNextStep(m_run);
    }
}

void AnimatedHooks::draw(std::uint32_t position, bool highlighted)
{
    // Without a display the hooks still pause and test for cancel; only the drawing drops out.
    if (m_run.display != nullptr) {
        m_run.display->drawElement(position, highlighted);
    }
}

}  // namespace velmora
