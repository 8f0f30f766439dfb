// HtmlReport: the report model (ReportModel.h) as one self-contained HTML page for a person: a
// banner with the verdict and its counts, the checks as a table (failed ones first), every control
// as a card with its palette icon and mask (at 1× and, pixelated, at 4×) and its drawn instance,
// then the classes, modules, interfaces, structures and enumerations with their declarations,
// each in a foldable section, and the data sources with what running them opened.
//
// Contract: everything is inline (CSS in a style element, pictures as data: URIs of PNG files);
// the page holds no script and refers to nothing outside itself, so it works from a file opened
// offline. Every text from a plug-in is escaped: whatever a name or a declaration holds shows as
// text and runs nothing. Each element has a link target ("#class-Name", "#control-Name", ...; a
// name that is not a plain identifier is spelled with "~XX" for its other bytes, a second element
// of one name gets "-2"), and a check message links every element it names to it. Verdicts are
// always words as well as colours; headings go in order; a print style drops the colours.
#pragma once

#include <string>
#include <vector>

#include "ReportDiff.h"
#include "ReportModel.h"

// One package's page; with changes (--diff), the breaking and compatible ones come first.
std::string HtmlPage(const report::Package& package, const std::vector<ApiChange>* changes = nullptr);

// Many packages on one page (--scan, --check with several packages): a banner for them all, an
// index with one row per package (verdict, kind, counts, time, cached or not, what went wrong)
// linking to the package's section further down, then one section per package.
std::string HtmlIndexPage(const std::vector<report::Package>& packages, bool strict);
