// Design-time instances in the inspector's report (--instances, --render DIR): every class and
// control, a control on a host window, is created and its own properties, in declaration order,
// are read with Prop(NAME) (the first of two with one name counts): Integer, Color, Double and
// Single as numbers, Boolean as true/false, String as a text, nil and anything else as null. A
// control's enabled and visible bytes are read after Create. With a render folder each control is
// also drawn with "Draw" into a Graphics of its default size filled white beforehand and written
// as DIR/<stem>.png; when drawings are kept, the same picture goes into the instance's "drawn".
//
// The instances live as long as this object, which destroys them in reverse order of creation and
// then the window, so that what their destructors report lands in the same report.
#pragma once

#include <string>
#include <vector>

#include "ReportModel.h"
#include "TarnHost.h"

class DesignInstances {
public:
    DesignInstances(const std::wstring& renderFolder, bool keepDrawings);
    ~DesignInstances();
    DesignInstances(const DesignInstances&) = delete;
    DesignInstances& operator=(const DesignInstances&) = delete;

    report::Instance OfClass(TULEobject cls);
    // stem names its rendering (used only with a render folder).
    report::Instance OfControl(TULEobject control, const std::wstring& stem);

private:
    void Render(TULEobject control, TULEobject instance, const std::wstring& stem, report::Instance* made);

    std::wstring mRenderFolder;
    bool mKeepDrawings;
    TULEobject mWindow = nullptr;
    std::vector<TULEobject> mInstances;
};
