/*
 * Sets up the linked-in parts for each test: the resolver is bound first, because the registration
 * services are then looked up through it.
 */
#include "ToolshedInProcess.h"

#include "HostServices.h"
#include "TextInputCanvas.h"
#include "TextRange.h"
#include "VisualStyles.h"
#include "WindowRenderer.h"

void ToolshedInProcess::SetUp()
{
    HostFixture::SetUp();
    BindParts(nullptr);
    auto registerClass = HostService::PluginRegisterClass();
    auto registerControl = HostService::PluginRegisterControl();
    ASSERT_TRUE(registerClass && registerControl);
    registerClass(TextRangeClassRecord());
    registerControl(TextInputCanvasControlRecord());
    registerClass(WindowRendererClassRecord());
}

void ToolshedInProcess::TearDown()
{
    // The base teardown runs while the parts can still reach the host; only then are the resolver
    // and loader cleared.
    HostFixture::TearDown();
    SetHostResolver(nullptr);
    SetVisualStylesLoader(nullptr, nullptr);
}

void ToolshedInProcess::BindParts(HostResolver resolver)
{
    SetHostResolver(resolver ? resolver : tarnhost::HostResolver());
}
