#pragma once
#include <memory>

// The one process-wide instance of a service: made on first use, and
// forgettable so that tests can make it anew on a fresh folder.
template <typename T>
class ProcessWide {
public:
    static T& get()
    {
        if (!slot())
            slot() = std::make_unique<T>();
        return *slot();
    }
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
};
