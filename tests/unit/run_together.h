// Two threads that begin together, for tests of work that runs at once.
#ifndef FONTTAB_RUN_TOGETHER_H
#define FONTTAB_RUN_TOGETHER_H

#include <atomic>
#include <thread>

// Runs round(i) rounds times in each of two threads, i being 0 in one and 1 in the other;
// returns how many rounds of each returned false. Both threads begin together, so that
// their work overlaps from its start.
template <class Round> void runTogether(int rounds, Round round, int (&failures)[2]) {
    std::atomic<int> started{0};
    auto run = [&](int i) {
        ++started;
        while (started < 2)
            std::this_thread::yield();
        for (int n = 0; n < rounds; ++n)
            if (!round(i))
                ++failures[i];
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
}

#endif
