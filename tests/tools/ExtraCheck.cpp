// The function of the test build's extra check (ExtraCheck.def).
#include "CheckContext.h"

void CheckExtraProbe(const Inspection& inspection, Finding& finding)
{
    if (inspection.survey.kind == PackageKind::kBareLibrary)
        finding.Fail("the test build's extra check fails for every bare library, as it should");
}
