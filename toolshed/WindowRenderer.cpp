#include "WindowRenderer.h"

#include "HostReferences.h"
#include "InstanceData.h"
#include "ToolshedCatalogue.h"
#include "VisualStyles.h"

#include <cstddef>

namespace {

struct WindowRendererData {
  int32_t frame;  // window kind; 3 and 7 are tool windows
  TULEstring title;
  bool minimizeButton;
  bool maximizeButton;
  bool closeButton;
  bool resizeWidget;
  bool hasBackgroundColor;
  uint32_t backgroundColor;  // red << 16 | green << 8 | blue
  TULEobject backdrop;
  bool fullscreenButton;
};
static_assert(sizeof(WindowRendererData) == 28);
static_assert(offsetof(WindowRendererData, frame) == 0);
static_assert(offsetof(WindowRendererData, title) == 4);
static_assert(offsetof(WindowRendererData, minimizeButton) == 8);
static_assert(offsetof(WindowRendererData, maximizeButton) == 9);
static_assert(offsetof(WindowRendererData, closeButton) == 10);
static_assert(offsetof(WindowRendererData, resizeWidget) == 11);
static_assert(offsetof(WindowRendererData, hasBackgroundColor) == 12);
static_assert(offsetof(WindowRendererData, backgroundColor) == 16);
static_assert(offsetof(WindowRendererData, backdrop) == 20);
static_assert(offsetof(WindowRendererData, fullscreenButton) == 24);

WindowRendererData* Renderer(TULEobject instance);

void ConstructRenderer(TULEobject instance) { AcquireVisualStyles(); }

// The host stores the title and backdrop directly in the instance data, each with a reference
// that the instance gives up when it dies.
void DestroyRenderer(TULEobject instance) {
  WindowRendererData* renderer = Renderer(instance);
  ReleaseStringField(renderer->title);
  ReleaseObjectField(renderer->backdrop);
  ReleaseVisualStyles();
}

TULEobject ContentBoundsFromFrame(TULEobject instance, TULEobject frameArea) { return nullptr; }

TULEobject FrameBoundsFromContent(TULEobject instance, TULEobject contentArea) { return nullptr; }

TULEobject Render(TULEobject instance, int32_t width, int32_t height) { return nullptr; }

void MakeWindowLookActive(TULEobject window) {}

PropertyEntry sProperties[] = {
    DirectProperty("Frame", "Integer", offsetof(WindowRendererData, frame)),
    DirectProperty("Title", "String", offsetof(WindowRendererData, title)),
    DirectProperty("MinimizeButton", "Boolean", offsetof(WindowRendererData, minimizeButton)),
    DirectProperty("MaximizeButton", "Boolean", offsetof(WindowRendererData, maximizeButton)),
    DirectProperty("CloseButton", "Boolean", offsetof(WindowRendererData, closeButton)),
    DirectProperty("ResizeWidget", "Boolean", offsetof(WindowRendererData, resizeWidget)),
    DirectProperty("HasBackgroundColor", "Boolean",
                   offsetof(WindowRendererData, hasBackgroundColor)),
    DirectProperty("BackgroundColor", "Color", offsetof(WindowRendererData, backgroundColor)),
    DirectProperty("Backdrop", "Picture", offsetof(WindowRendererData, backdrop)),
    DirectProperty("FullscreenButton", "Boolean", offsetof(WindowRendererData, fullscreenButton)),
};

MethodEntry sMethods[] = {
    Method(HostEntryAddress<ContentBoundsFromFrame>(),
           "ContentBoundsFromFrame( frameArea As Object ) As Variant"),
    Method(HostEntryAddress<FrameBoundsFromContent>(),
           "FrameBoundsFromContent( contentArea As Object ) As Variant"),
    Method(HostEntryAddress<Render>(), "Render( width as integer, height as integer ) as Picture"),
};

MethodEntry sSharedMethods[] = {
    Method(HostEntryAddress<MakeWindowLookActive>(), "MakeWindowLookActive( w as Window )"),
};

ClassRecord sWindowRendererClass = {
    .version = kToolshedRecordVersion,
    .name = "WindowRenderer",
    .dataSize = sizeof(WindowRendererData),
    .constructor = HostEntry<ConstructRenderer>,
    .destructor = HostEntry<DestroyRenderer>,
    .properties = sProperties,
    .propertyCount = std::size(sProperties),
    .methods = sMethods,
    .methodCount = std::size(sMethods),
    .sharedMethods = sSharedMethods,
    .sharedMethodCount = std::size(sSharedMethods),
};

WindowRendererData* Renderer(TULEobject instance) {
  return InstanceData<WindowRendererData>(instance, sWindowRendererClass);
}

}  // namespace

ClassRecord* WindowRendererClassRecord() { return &sWindowRendererClass; }
