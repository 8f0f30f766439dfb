// Collects the assertions reported while it lives, as "source: condition" texts.
#pragma once
#include <string>
#include <vector>
#include "PluginRuntimeError.h"

class AssertionRecorder {
public:
    AssertionRecorder()
    {
        // The list is shared by the whole program, so what an earlier recorder collected is
        // dropped first.
        Reports().clear();
        SetAssertionReporter(Record);
    }
    // Sets no reporter rather than the previous one, so recorders must not be nested.
    ~AssertionRecorder() { SetAssertionReporter(nullptr); }
    const std::vector<std::string>& reports() const { return Reports(); }

private:
    static std::vector<std::string>& Reports()
    {
        static std::vector<std::string> reports;
        return reports;
    }
    static void Record(const char* source, int, const char* condition)
    {
        Reports().push_back(std::string(source) + ": " + condition);
    }
};
