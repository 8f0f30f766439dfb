// ReportDiff: what changed in a plug-in's API between a saved report of an earlier version and a
// report of this one. Classes, class extensions, controls, modules (nested ones by their path),
// interfaces and the global methods, structures and enumerations are matched by name, members by
// name inside them; texts are compared without regard to ASCII case and to blanks around
// punctuation, since the host language reads them so.
//
// Breaking: an element or member removed; a declaration, a type, a superclass or a constant's
// value changed; a property's getter or setter gone; a field of a structure or enumeration gone.
// Compatible: an element, member, field, getter or setter added.
#pragma once

#include <string>
#include <vector>

#include "ReportJson.h"
#include "ReportModel.h"

struct ApiChange {
    bool breaking;
    std::string element;  // "class \"Swatch\"", "module \"Kit\": class \"Mixer\"", "global method \"Hello\""
    std::string member;   // "method \"Blend\"", "property \"Level\""; empty for the element itself
    std::string change;   // "removed", "added", "changed", "getter removed" ...
    std::string before;   // the old declaration or value; empty when none
    std::string after;    // the new one; empty when none

    // "element: member", or the element alone.
    std::string Where() const;
};

std::vector<ApiChange> CompareReports(const report::Package& before, const report::Package& after);

// One line per change ("breaking: ..." / "compatible: ..."), then a count line.
std::string ChangeLines(const std::vector<ApiChange>& changes);
// {"schemaVersion", "breaking": [...], "compatible": [...]}, each change {element, member, change,
// before, after}, with null for a member, a before or an after that is empty.
Json ChangeReport(const std::vector<ApiChange>& changes);
