"""Reads an HTML page of portage-inspect with Python's html.parser into what the checks beside this
file look at: the elements with their attributes, the text, the headings, the pictures, the link
targets and the links, and what would make the page reach outside itself or run something."""
import base64
import io
import re
from html.parser import HTMLParser

from PIL import Image

# Elements that load, embed or run something; the page has none of them.
FORBIDDEN_TAGS = {"script", "link", "iframe", "object", "embed", "base", "frame", "frameset", "applet",
                  "form", "video", "audio", "source", "track", "svg", "math", "noscript", "template"}
# Attributes that may name another resource.
REFERENCE_ATTRIBUTES = {"src", "href", "srcset", "action", "formaction", "poster", "data", "background",
                        "cite", "longdesc", "ping", "xlink:href"}


class Page(HTMLParser):
    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.elements = []  # (tag, {attribute: value})
        self.texts = []
        self.headings = []  # (level, text)
        self.styles = []
        self.ids = []
        self._heading = None
        self._in_style = False
        self.feed(text)
        self.close()
        self.text = "".join(self.texts)

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        self.elements.append((tag, attributes))
        if "id" in attributes:
            self.ids.append(attributes["id"])
        if re.fullmatch(r"h[1-6]", tag):
            self._heading = [int(tag[1]), ""]
        self._in_style = tag == "style"

    def handle_endtag(self, tag):
        if re.fullmatch(r"h[1-6]", tag) and self._heading:
            self.headings.append(tuple(self._heading))
            self._heading = None
        if tag == "style":
            self._in_style = False

    def handle_data(self, data):
        if self._in_style:
            self.styles.append(data)
            return
        self.texts.append(data)
        if self._heading:
            self._heading[1] += data

    def all(self, tag):
        return [attributes for name, attributes in self.elements if name == tag]

    def problems(self):
        """What makes the page reach outside itself, run something or fail its readers."""
        found = []
        for tag, attributes in self.elements:
            if tag in FORBIDDEN_TAGS:
                found.append(f"a <{tag}> element")
            for name, value in attributes.items():
                if name.startswith("on"):
                    found.append(f"<{tag}> has the handler {name}")
                if name == "style":
                    found.append(f"<{tag}> has a style attribute")
                if name in REFERENCE_ATTRIBUTES:
                    value = value or ""
                    if not (value.startswith("#") or (tag == "img" and name == "src" and
                                                      value.startswith("data:image/png;base64,"))):
                        found.append(f"<{tag} {name}={value[:60]!r}> refers outside the page")
            if tag == "meta" and attributes.get("http-equiv", "").lower() == "refresh":
                found.append("a refreshing <meta>")
        css = "".join(self.styles)
        if re.search(r"url\s*\(|@import", css):
            found.append("the style sheet refers to something")
        for attributes in self.all("img"):
            if not attributes.get("alt"):
                found.append(f"a picture without alt text: {attributes.get('src', '')[:60]}")
        for attributes in self.all("a"):
            href = attributes.get("href", "")
            if href.startswith("#") and href[1:] not in self.ids:
                found.append(f"a link to {href}, which names no element")
        if len(set(self.ids)) != len(self.ids):
            found.append("link targets used twice: " +
                         ", ".join(sorted({i for i in self.ids if self.ids.count(i) > 1})))
        levels = [level for level, _ in self.headings]
        if not levels or levels[0] != 1 or levels.count(1) != 1:
            found.append(f"the page does not start with its one h1: {levels[:5]}")
        for before, after in zip(levels, levels[1:]):
            if after > before + 1:
                found.append(f"a heading h{after} follows an h{before}")
        if "@media print" not in css:
            found.append("no print style")
        return found

    def pictures(self):
        """Every picture as (alt, PIL image, width and height as shown); a picture that does not
        decode as a PNG is a problem."""
        found, problems = [], []
        for attributes in self.all("img"):
            src = attributes.get("src", "")
            prefix = "data:image/png;base64,"
            try:
                data = base64.b64decode(src[len(prefix):], validate=True)
                if not data.startswith(b"\x89PNG\r\n\x1a\n"):
                    raise ValueError("no PNG signature")
                image = Image.open(io.BytesIO(data))
                image.load()
            except Exception as error:  # noqa: BLE001 - any failure to decode is the finding
                problems.append(f"{attributes.get('alt')}: not a PNG ({error})")
                continue
            shown = (int(attributes.get("width", -1)), int(attributes.get("height", -1)))
            scale = 4 if "x4" in attributes.get("class", "").split() else 1
            if shown != (image.width * scale, image.height * scale):
                problems.append(f"{attributes.get('alt')}: shown at {shown} but {image.size} at {scale}x")
            found.append((attributes.get("alt", ""), image, shown))
        return found, problems
