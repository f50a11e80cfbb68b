// artgen: draws every sprite of the game as an SVG file and writes the sprite manifest.
//
//   artgen <svg-out-dir> <manifest.json> [hand-drawn-art-dir]
//
// Each sprite becomes <svg-out-dir>/<group>/<name>.svg, and <svg-out-dir>/list.txt names them all
// ("group/name", one a line) for the rasteriser. Files are only rewritten when their text changes,
// so an unchanged sprite is not rasterised again. A hand-drawn <art-dir>/<group>/<name>.svg replaces
// the generated sprite of the same name (or adds a new one); its size comes from its width and height
// attributes and its pixels per unit from a data-pixels-per-unit attribute (default: 1 for UI groups,
// 100 for world groups).
//
// Units: world sprites are designed in hundredths of a world unit (a 0.9 unit ball is a 90 unit view
// box) and rendered at 200 pixels per world unit; backdrops use fewer. UI sprites are designed and
// rendered in canvas pixels (1 pixel per canvas unit of the 720 x 1280 canvas).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes a number in fixed notation, then drops trailing zeros and a bare point, so 2.50 becomes
// 2.5 and 3.00 becomes 3. Nearly all numbers in the drawings pass through here, and WriteIfChanged
// compares whole texts, so a change of format makes the generated files count as changed.
std::string Num(double v, int decimals = 2) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  // Zeros are stripped only after a decimal point. With decimals set to 0, a value of 100 has no
  // point and must keep its zeros, or it would shrink to 1.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -0.001 prints as -0.00 and is stripped to -0. It is written as plain 0
  // so that rounding noise around zero does not show in the text.
  if (s == "-0") s = "0";
  return s;
}

// ---------------------------------------------------------------------------------------------
// Colours and paint

struct Color {
  // Channels run from 0 to 1 and are not clamped here; Css clamps them when it writes the colour.
  // Alpha does not fit in the #rrggbb text, so it travels beside it, as a Paint opacity or a
  // stop-opacity.
  double r, g, b, a = 1.0;
};

// Takes 0xRRGGBB. Hex(0xFF9F1C) gives r = 255/255 = 1, g = 159/255, about 0.62, and b = 28/255,
// about 0.11. Alpha is a separate argument and is opaque by default.
Color Hex(unsigned v, double a = 1.0) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
}
// Straight-line blend in which t = 0 gives x and t = 1 gives y. Alpha is blended like the other
// channels, and t is not clamped, so callers keep it within 0..1.
Color Mix(Color x, Color y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// The black it blends towards carries the colour's own alpha, so transparency stays as it was.
// Darken(c, 0.5) halves the red, green and blue channels.
Color Darken(Color c, double t) { return Mix(c, {0, 0, 0, c.a}, t); }
// Moves the channels towards 1 and leaves alpha alone: a channel of 0.4 with t = 0.5 becomes 0.7.
Color Lighten(Color c, double t) { return Mix(c, {1, 1, 1, c.a}, t); }
Color Alpha(Color c, double a) { return {c.r, c.g, c.b, a}; }
Color Grey(double v, double a = 1.0) { return {v, v, v, a}; }

const Color kWhite{1, 1, 1, 1};
const Color kInk = Hex(0x1B1B2F);

// The clamp to 0..255 keeps each channel to two hex digits, so the text is '#' plus six digits
// and, with its terminator, exactly fills the eight bytes of the buffer. Alpha is dropped here;
// the caller must write it as an opacity.
std::string Css(Color c) {
  auto ch = [](double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", ch(c.r), ch(c.g), ch(c.b));
  return buf;
}

// What an SVG fill or stroke attribute refers to, with its opacity kept apart. The default "none"
// means unpainted, and Style compares against that text to decide whether there is a stroke.
struct Paint {
  std::string ref = "none";
  double opacity = 1.0;
};
Paint P(Color c) { return {Css(c), c.a}; }
// Points at a gradient by its id. Ids restart in every Svg, so the id must come from the same Svg
// the shape is drawn into. Opacity stays 1 because the gradient's stops carry their own.
Paint Url(const std::string& id) { return {"url(#" + id + ")", 1.0}; }

// How a shape is painted. The stroke width is in drawing units, not pixels, the opacity applies to
// the whole shape on top of the fill and stroke opacities, and the extra text is appended to the
// attributes as it stands.
struct Style {
  Paint fill;
  Paint stroke;
  double width = 0;
  double opacity = 1.0;
  std::string extra;

  // Leaves out what equals the SVG default, such as an opacity of 1. The stroke attributes appear
  // only when there is both a paint and a positive width, and joins and ends are round so that
  // thick outlines have no sharp mitres.
  std::string Attrs() const {
    std::string s = "fill=\"" + fill.ref + "\"";
    if (fill.opacity < 1.0) s += " fill-opacity=\"" + Num(fill.opacity, 3) + "\"";
    if (stroke.ref != "none" && width > 0) {
      s += " stroke=\"" + stroke.ref + "\" stroke-width=\"" + Num(width) +
           "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
      if (stroke.opacity < 1.0) s += " stroke-opacity=\"" + Num(stroke.opacity, 3) + "\"";
    }
    if (opacity < 1.0) s += " opacity=\"" + Num(opacity, 3) + "\"";
    if (!extra.empty()) s += " " + extra;
    return s;
  }
  // Half the stroke: how far the drawing reaches past the geometry.
  double Reach() const { return stroke.ref != "none" ? width / 2 : 0; }
};

Style Fill(Color c) { return {P(c), {}, 0, 1.0, {}}; }
Style Fill(Paint p) { return {p, {}, 0, 1.0, {}}; }
Style Outlined(Color fill, Color line, double w) { return {P(fill), P(line), w, 1.0, {}}; }
Style Outlined(Paint fill, Color line, double w) { return {fill, P(line), w, 1.0, {}}; }
// The empty first member is a default Paint, "none". It has to be written out as "none" because
// SVG fills a shape black when no fill is given, which would turn open curves into black areas.
Style Line(Color c, double w) { return {{}, P(c), w, 1.0, {}}; }

// ---------------------------------------------------------------------------------------------
// Geometry

struct Pt {
  double x, y;
};

// Starts inside out, with the minimum at plus infinity and the maximum at minus infinity, so the
// first Add sets both corners and Valid stays false until something has been added.
struct Bounds {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  // The pad widens the box on both sides of the point: adding x = 23 with a pad of 0.9 to an empty
  // box gives 22.1 to 23.9. Callers pass half the stroke width, so outlines are counted.
  void Add(double x, double y, double pad = 0) {
    x0 = std::min(x0, x - pad);
    y0 = std::min(y0, y - pad);
    x1 = std::max(x1, x + pad);
    y1 = std::max(y1, y + pad);
  }
  bool Valid() const { return x0 <= x1 && y0 <= y1; }
};

// Path data with the points it passes through (control points included, so its hull bounds it).
// A mirrored path reflects every x about `axis`, which is how the right-hand limbs are drawn.
class Path {
 public:
  explicit Path(bool mirror = false, double axis = 45) : mirror_(mirror), axis_(axis) {}
  Path& M(double x, double y) { return Cmd('M', {{x, y}}); }
  Path& L(double x, double y) { return Cmd('L', {{x, y}}); }
  Path& Q(double x1, double y1, double x, double y) { return Cmd('Q', {{x1, y1}, {x, y}}); }
  Path& C(double x1, double y1, double x2, double y2, double x, double y) {
    return Cmd('C', {{x1, y1}, {x2, y2}, {x, y}});
  }
  Path& Z() {
    d_ += "Z";
    return *this;
  }
  // A closed circle as two arcs, for holes cut with the even-odd rule.
  Path& Circle(double cx, double cy, double r) {
    // Only the centre is mirrored, since a reflected circle has the same shape. Two half arcs are
    // needed because SVG draws nothing for an arc that ends where it begins.
    double x = X(cx);
    d_ += "M" + Num(x + r) + " " + Num(cy) + "A" + Num(r) + " " + Num(r) + " 0 1 0 " + Num(x - r) + " " + Num(cy) +
          "A" + Num(r) + " " + Num(r) + " 0 1 0 " + Num(x + r) + " " + Num(cy) + "Z";
    // Records two opposite corners of the enclosing square instead of points on the curve, so that
    // the bounds cover the whole circle.
    pts_.push_back({x - r, cy - r});
    pts_.push_back({x + r, cy + r});
    return *this;
  }
  // The first point becomes a move and the rest become lines, and the shape is closed at the end,
  // so callers do not repeat the first point.
  Path& Polygon(const std::vector<Pt>& pts) {
    for (size_t i = 0; i < pts.size(); ++i) i == 0 ? M(pts[i].x, pts[i].y) : L(pts[i].x, pts[i].y);
    return Z();
  }
  const std::string& D() const { return d_; }
  const std::vector<Pt>& Points() const { return pts_; }

 private:
  // Reflection about the axis: with the default axis of 45, the centre of the ball frame, x = 25
  // becomes 65 and 45 stays put. An unmirrored path returns x unchanged.
  double X(double x) const { return mirror_ ? 2 * axis_ - x : x; }
  // Mirrors a point once, writes it and stores the same mirrored point, so the path text and the
  // recorded points agree. Control points are stored too, which means the bounds may be looser
  // than the visible curve but do not cut it.
  Path& Cmd(char c, std::vector<Pt> pts) {
    d_ += c;
    for (size_t i = 0; i < pts.size(); ++i) {
      Pt p{X(pts[i].x), pts[i].y};
      if (i) d_ += ' ';
      d_ += Num(p.x) + " " + Num(p.y);
      pts_.push_back(p);
    }
    return *this;
  }
  bool mirror_;
  double axis_;
  std::string d_;
  std::vector<Pt> pts_;
};

// Returns 2n points that alternate between the outer and inner radius, 180/n degrees apart, so a
// five-pointed star steps by 36 degrees. Since y grows downwards in SVG, the default start of -90
// degrees puts the first tip at the top. Even indexes are tips.
std::vector<Pt> StarPoints(double cx, double cy, double outer, double inner, int n, double rotDeg = -90) {
  std::vector<Pt> pts;
  for (int i = 0; i < 2 * n; ++i) {
    double a = (rotDeg + i * 180.0 / n) * kPi / 180.0;
    double r = (i % 2 == 0) ? outer : inner;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// The radius reaches to the corners, not the sides, and the rotation places the first corner. A
// hexagon at -90 stands on a point, while an octagon at 22.5 has corners at 67.5 and 112.5 degrees
// and therefore a flat top and bottom.
std::vector<Pt> RegularPolygon(double cx, double cy, double r, int n, double rotDeg) {
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    double a = (rotDeg + i * 360.0 / n) * kPi / 180.0;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// ---------------------------------------------------------------------------------------------
// SVG document

struct Stop {
  double offset;
  Color color;
};

// Builds one drawing in two buffers: definitions, which are looked up by id, and the body, which
// paints in the order of the calls, so later shapes cover earlier ones. The drawing calls also
// widen the bounds through Track. Document joins the buffers at the end and leaves them unchanged.
class Svg {
 public:
  // The end points are in the drawing's own coordinates, not fractions of the filled shape, so the
  // gradient stays in place whatever shape uses it. Beyond the two ends the first and last colours
  // simply continue. The returned id is meant for Url.
  std::string Linear(double x1, double y1, double x2, double y2, const std::vector<Stop>& stops) {
    std::string id = NewId("lg");
    defs_ += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + Num(x1) + "\" y1=\"" +
             Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\">" + StopsMarkup(stops) + "</linearGradient>";
    return id;
  }
  // With the focus on the centre, the colours spread evenly in rings.
  std::string Radial(double cx, double cy, double r, const std::vector<Stop>& stops) {
    return RadialFocus(cx, cy, r, cx, cy, stops);
  }
  // The focus is the spot where offset 0 sits. Moving it off the centre shifts the brightest area:
  // a focus of (34, 32) in a circle centred on (40, 40) lights the ball from the upper left.
  std::string RadialFocus(double cx, double cy, double r, double fx, double fy, const std::vector<Stop>& stops) {
    std::string id = NewId("rg");
    defs_ += "<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" + Num(cx) + "\" cy=\"" +
             Num(cy) + "\" r=\"" + Num(r) + "\" fx=\"" + Num(fx) + "\" fy=\"" + Num(fy) + "\">" + StopsMarkup(stops) +
             "</radialGradient>";
    return id;
  }
  // The clip functions define a shape without drawing it, so it does not count towards the bounds.
  // The id they return goes to OpenClip on the same Svg.
  std::string ClipPath(const Path& p) { return Clip("<path d=\"" + p.D() + "\"/>"); }
  std::string ClipCircle(double cx, double cy, double r) {
    return Clip("<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(r) + "\"/>");
  }
  std::string ClipEllipse(double cx, double cy, double rx, double ry) {
    return Clip("<ellipse cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" rx=\"" + Num(rx) + "\" ry=\"" + Num(ry) +
                "\"/>");
  }
  std::string ClipRect(double x, double y, double w, double h, double rx) {
    return Clip("<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
                "\" rx=\"" + Num(rx) + "\"/>");
  }

  // Two opposite corners are enough for the bounds, since they keep the least and greatest x and
  // y. Reach adds the half of the stroke that lies outside the circle.
  void Circle(double cx, double cy, double r, const Style& s) {
    body_ += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(r) + "\" " + s.Attrs() + "/>";
    Track(cx - r, cy - r, s.Reach());
    Track(cx + r, cy + r, s.Reach());
  }
  void Ellipse(double cx, double cy, double rx, double ry, const Style& s, double rotDeg = 0) {
    body_ += "<ellipse cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" rx=\"" + Num(rx) + "\" ry=\"" + Num(ry) + "\"";
    if (rotDeg != 0) body_ += " transform=\"rotate(" + Num(rotDeg) + " " + Num(cx) + " " + Num(cy) + ")\"";
    body_ += " " + s.Attrs() + "/>";
    // A turned ellipse is given a square box with its longer radius, which encloses it at any
    // angle: radii 6 and 3.4 count as 6 both ways. An unturned one leaves r at 0, and the two
    // lines below then use its true radii.
    double r = rotDeg != 0 ? std::max(rx, ry) : 0;
    Track(cx - (r ? r : rx), cy - (r ? r : ry), s.Reach());
    Track(cx + (r ? r : rx), cy + (r ? r : ry), s.Reach());
  }
  void Rect(double x, double y, double w, double h, double rx, const Style& s) {
    body_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\"";
    if (rx > 0) body_ += " rx=\"" + Num(rx) + "\"";
    body_ += " " + s.Attrs() + "/>";
    Track(x, y, s.Reach());
    Track(x + w, y + h, s.Reach());
  }
  // The points are already mirrored by Path, so they can be tracked as they are. With the even-odd
  // rule an inner loop cuts a hole in the outer one whichever way round it was drawn.
  void Draw(const Path& p, const Style& s, bool evenOdd = false) {
    body_ += "<path d=\"" + p.D() + "\"" + (evenOdd ? " fill-rule=\"evenodd\"" : "") + " " + s.Attrs() + "/>";
    for (const Pt& pt : p.Points()) Track(pt.x, pt.y, s.Reach());
  }
  void Poly(const std::vector<Pt>& pts, const Style& s) {
    Path p;
    Draw(p.Polygon(pts), s);
  }
  // A stroked path with a darker rim: the outline stroke first, then the colour on top of it.
  void Tube(const Path& p, Color fill, Color outline, double w, double ow) {
    // Only the difference shows: width 3 with a rim of 1.8 lays down a 6.6 wide dark stroke and
    // then a 3 wide coloured one, leaving 1.8 of outline on either side and around the round ends.
    Draw(p, Line(outline, w + 2 * ow));
    Draw(p, Line(fill, w));
  }
  // The text goes into the markup unescaped, so it must not contain characters such as & or <.
  // Here y is the baseline, and painting the stroke first keeps a wide outline from eating into
  // the letters.
  void Text(double x, double y, double size, const std::string& text, const Style& s) {
    body_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) +
             "\" font-family=\"NanumGothic\" font-weight=\"bold\" font-size=\"" + Num(size) +
             "\" text-anchor=\"middle\" paint-order=\"stroke\" " + s.Attrs() + ">" + text + "</text>";
    // The width is an estimate, as no font is measured here: 0.6 of the size per byte, 0.8 above
    // the baseline and 0.2 below. One digit at size 78 counts as 46.8 wide, 62.4 up and 15.6 down.
    Track(x - size * 0.3 * text.size(), y - size * 0.8, s.Reach());
    Track(x + size * 0.3 * text.size(), y + size * 0.2, s.Reach());
  }
  // Groups: a clipped or transformed group may ask not to count towards the drawing's bounds.
  void Open(const std::string& attrs, bool tracked = true) {
    body_ += "<g " + attrs + ">";
    // Kept on a stack so that closing an inner group restores the state of the group around it.
    untracked_.push_back(!tracked);
  }
  // Clipped groups are not tracked because their contents may reach far beyond the clip, and
  // counting them would enlarge the crop. The shape being decorated is drawn outside the group and
  // gives the bounds.
  void OpenClip(const std::string& clipId) { Open("clip-path=\"url(#" + clipId + ")\"", false); }
  // Calls must pair with Open or OpenClip. An extra one would pop an empty vector, which is
  // undefined behaviour, and a missing one would leave a group open in the document.
  void Close() {
    body_ += "</g>";
    untracked_.pop_back();
  }

  // AddPart crops character parts to this box. Sprites added with a fixed view box do not depend
  // on it.
  const Bounds& Extent() const { return bounds_; }

  // The view box is in drawing units and pw by ph in pixels, and their ratio is the scale: 90
  // units shown in 180 pixels gives two pixels a unit. Content outside the view box is cut off at
  // its edge.
  std::string Document(double vx, double vy, double vw, double vh, int pw, int ph) const {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(pw) + "\" height=\"" +
                    std::to_string(ph) + "\" viewBox=\"" + Num(vx) + " " + Num(vy) + " " + Num(vw) + " " + Num(vh) +
                    "\">\n";
    if (!defs_.empty()) s += "<defs>" + defs_ + "</defs>\n";
    s += body_ + "\n</svg>\n";
    return s;
  }

 private:
  // One counter serves all prefixes of a drawing, and it starts from 0 in a new Svg. The ids
  // therefore depend only on the order of the calls, which keeps the text identical from run to
  // run.
  std::string NewId(const char* prefix) { return prefix + std::to_string(next_++); }
  std::string Clip(const std::string& shape) {
    std::string id = NewId("cp");
    defs_ += "<clipPath id=\"" + id + "\">" + shape + "</clipPath>";
    return id;
  }
  // Css leaves alpha out, so a translucent stop needs its own stop-opacity; opaque ones do without
  // it.
  static std::string StopsMarkup(const std::vector<Stop>& stops) {
    std::string s;
    for (const Stop& st : stops) {
      s += "<stop offset=\"" + Num(st.offset, 3) + "\" stop-color=\"" + Css(st.color) + "\"";
      if (st.color.a < 1.0) s += " stop-opacity=\"" + Num(st.color.a, 3) + "\"";
      s += "/>";
    }
    return s;
  }
  void Track(double x, double y, double pad) {
    // One untracked group anywhere on the stack is enough to stop the counting, so a tracked group
    // nested in a clipped one does not count either. Points are taken as given, without any
    // transform of the groups around them.
    if (std::find(untracked_.begin(), untracked_.end(), true) != untracked_.end()) return;
    bounds_.Add(x, y, pad);
  }

  std::string defs_, body_;
  int next_ = 0;
  Bounds bounds_;
  std::vector<bool> untracked_;
};

// ---------------------------------------------------------------------------------------------
// The sprite list

struct Sprite {
  // One finished picture. Group and name together are its key: they form the file path and the
  // manifest name, and a hand-drawn file replaces the entry that has the same pair. Width and
  // height are in pixels.
  std::string group, name;
  int width = 0, height = 0;
  double ppu = 1;
  std::string svg;
  std::string extra;  // further manifest fields, already JSON ("\"pivot\": [0.5, 1]")
};

// Shared by the whole program: the Make functions append to it, AddHandDrawn then replaces or adds
// entries, and finally main and Manifest read it. Its order is the order of list.txt and of the
// manifest.
std::vector<Sprite> g_sprites;

void AddSprite(const std::string& group, const std::string& name, const Svg& s, double vx, double vy, double vw,
               double vh, int pw, int ph, double ppu, const std::string& extra = "") {
  // The document is turned into text here, so anything drawn into the Svg afterwards does not
  // reach this sprite.
  g_sprites.push_back({group, name, pw, ph, ppu, s.Document(vx, vy, vw, vh, pw, ph), extra});
}

// A world sprite on a view box in hundredths of a world unit.
void AddWorld(const std::string& group, const std::string& name, const Svg& s, double vx, double vy, double vw,
              double vh, double ppu = 200, const std::string& extra = "") {
  // The view box is in hundredths of a world unit, hence the division: 90 units at 200 pixels per
  // unit give 180 pixels, and 1200 units at 50 give 600. The result is rounded to whole pixels.
  int pw = static_cast<int>(std::lround(vw * ppu / 100.0));
  int ph = static_cast<int>(std::lround(vh * ppu / 100.0));
  AddSprite(group, name, s, vx, vy, vw, vh, pw, ph, ppu, extra);
}

void AddUi(const std::string& group, const std::string& name, const Svg& s, int w, int h,
           const std::string& extra = "") {
  // One drawing unit is one pixel and one canvas unit, so the same w and h serve as view box and
  // as pixel size, and the pixels per unit are 1. Manifest uses that 1 to tell UI pictures of the
  // characters group from world parts.
  AddSprite(group, name, s, 0, 0, w, h, w, h, 1, extra);
}

std::string Vec2(double x, double y, int decimals = 3) {
  return "[" + Num(x, decimals) + ", " + Num(y, decimals) + "]";
}
// The arguments go left, bottom, right, top, which differs from the clockwise order used in CSS.
// They are pixels, and on a sprite made by AddUi also drawing units.
std::string Border(int l, int b, int r, int t) {
  return "\"border\": [" + std::to_string(l) + ", " + std::to_string(b) + ", " + std::to_string(r) + ", " +
         std::to_string(t) + "]";
}

// A soft white highlight, the same on every shape.
void Gloss(Svg& s, double cx, double cy, double rx, double ry, double rotDeg = -30, double alpha = 0.45) {
  s.Ellipse(cx, cy, rx, ry, Fill(Alpha(kWhite, alpha)), rotDeg);
}

// ---------------------------------------------------------------------------------------------
// Balls

void DrawBubble(Svg& s, double cx, double cy, double r, Color tint) {
  // Almost clear in the middle, from 3% white at the centre to 55% of the darkened tint at the
  // edge, so a character drawn underneath shows through.
  std::string g = s.Radial(cx, cy, r,
                           {{0, Alpha(kWhite, 0.03)},
                            {0.68, Alpha(Lighten(tint, 0.6), 0.10)},
                            {0.92, Alpha(tint, 0.32)},
                            {1, Alpha(Darken(tint, 0.1), 0.55)}});
  // The circle is drawn one unit smaller than asked: with half of the 1.6 stroke it reaches r -
  // 0.2 and stays within the box of radius r.
  s.Circle(cx, cy, r - 1, Outlined(Url(g), Alpha(Lighten(tint, 0.75), 0.9), 1.6));
  // The highlights below are laid out for a ball of radius 45 and scaled by k. The loading picture
  // uses radius 119, so its highlights grow by about 2.64, while the rim stroke above keeps its
  // width.
  double k = r / 45.0;
  Path crescent;
  crescent.M(cx - 27 * k, cy - 11 * k)
      .C(cx - 25 * k, cy - 23 * k, cx - 15 * k, cy - 30 * k, cx - 3 * k, cy - 32 * k)
      .C(cx - 13 * k, cy - 27 * k, cx - 20 * k, cy - 20 * k, cx - 23 * k, cy - 9 * k)
      .Z();
  s.Draw(crescent, Fill(Alpha(kWhite, 0.75)));
  s.Circle(cx - 23 * k, cy - 2 * k, 2.2 * k, Fill(Alpha(kWhite, 0.7)));
  Path rim;
  rim.M(cx + 26 * k, cy + 17 * k).C(cx + 21 * k, cy + 25 * k, cx + 13 * k, cy + 31 * k, cx + 5 * k, cy + 33 * k);
  s.Draw(rim, Line(Alpha(kWhite, 0.4), 2 * k));
}

// The bubble and the plain circle fill a box of 90 units, while the shields and the rival's ring
// use 100. Placed on the same centre, these reach 5 units past the ball on each side.
void MakeBalls() {
  {
    Svg s;
    DrawBubble(s, 45, 45, 45, Hex(0x7FD8F5));
    AddWorld("balls", "bubble", s, 0, 0, 90, 90);
  }
  {
    Svg s;
    s.Circle(45, 45, 45, Fill(kWhite));
    AddWorld("balls", "circle", s, 0, 0, 90, 90);
  }
  // The two shield looks of a ball: the bought shield (blue) and the capsule protection (pink).
  for (auto [name, c] : {std::pair{"shield", Hex(0x4AA8FF)}, std::pair{"fever_shield", Hex(0xFF5FA2)}}) {
    Svg s;
    // Alpha climbs to 0.35 near the rim and returns to 0 at the very edge, so the glow fades out
    // instead of ending in a hard line.
    std::string g =
        s.Radial(50, 50, 50, {{0, Alpha(c, 0)}, {0.72, Alpha(c, 0.08)}, {0.9, Alpha(c, 0.35)}, {1, Alpha(c, 0)}});
    s.Circle(50, 50, 50, Fill(Url(g)));
    s.Circle(50, 50, 46, Line(Alpha(Lighten(c, 0.35), 0.95), 3));
    s.Circle(50, 50, 42.5, Line(Alpha(kWhite, 0.5), 1.2));
    for (int i = 0; i < 6; ++i) {  // small sparkles on the rim
      // The sparkles sit at 20, 80, 140 degrees and so on up to 320, on the same radius of 46 as
      // the coloured ring. The 20 degree start keeps them off the horizontal and vertical axes.
      double a = (i * 60 + 20) * kPi / 180;
      s.Poly(StarPoints(50 + 46 * std::cos(a), 50 + 46 * std::sin(a), 4.5, 1.4, 4, 0), Fill(Alpha(kWhite, 0.9)));
    }
    Path arc;
    arc.M(22, 30).C(27, 20, 38, 13, 50, 12);
    s.Draw(arc, Line(Alpha(kWhite, 0.8), 3));
    AddWorld("balls", std::string(name), s, 0, 0, 100, 100);
  }
  {
    // A rival's ring, drawn in white to be tinted in the rival's own colour; its dark edges stay dark under any tint,
    // so a light colour still shows on a light sea.
    Svg s;
    s.Circle(50, 50, 46, Fill(Alpha(kWhite, 0.22)));
    // The dark stroke covers radius 40 to 50 and so ends exactly at the edge of the box. The 6.5
    // wide white stroke on top leaves 1.75 of dark showing inside and outside.
    s.Circle(50, 50, 45, Line(Hex(0x0A1C36, 0.85), 10));
    s.Circle(50, 50, 45, Line(kWhite, 6.5));
    AddWorld("balls", "rival_ring", s, 0, 0, 100, 100);
  }
}

// ---------------------------------------------------------------------------------------------
// Characters: five parts in the frame of a 0.9 unit ball (view box 0..90, centre 45,45), each part
// cropped to its own drawing. Limbs sit behind the body; "left" is the left of the picture.

constexpr double kOw = 1.8;  // character outline

// The three tones of a creature: main for the large areas, dark for outlines and light for spots
// and fine marks.
struct Palette {
  Color main, dark, light;
};

// The outline tone is the main colour with its channels halved, and the light tone is 45% of the
// way to white. Changing a creature's main colour therefore recolours its outlines and accents
// too.
Palette MakePalette(Color c) { return {c, Darken(c, 0.5), Lighten(c, 0.45)}; }

// A 0 in the mouth or blush fields asks Face to work out the position, so a real position of 0
// cannot be requested. Callers use designated initialisers, which C++ requires in the order the
// fields are declared here; moving a field breaks those calls.
struct FaceSpec {
  double cx = 45, eyeY = 45, gap = 8;
  char mouth = 's';   // s: smile, o: round, w: cat mouth, n: none
  double mouthY = 0;  // 0: below the eyes
  bool eyes = true;
  double blushY = 0;  // 0: beside the mouth
  double blushDx = 0;
};

void Face(Svg& s, const FaceSpec& f) {
  // Unset positions follow the eyes. With eyeY = 46 and gap = 7.5 the mouth lands at 50.4 and the
  // blush at 50.6, 11.7 to either side of the centre.
  double mouthY = f.mouthY != 0 ? f.mouthY : f.eyeY + 4.4;
  double blushY = f.blushY != 0 ? f.blushY : f.eyeY + 4.6;
  double blushDx = f.blushDx != 0 ? f.blushDx : f.gap + 4.2;
  for (int side : {-1, 1}) {
    double ex = f.cx + side * f.gap;
    if (f.eyes) {
      s.Ellipse(ex, f.eyeY, 2.7, 3.3, Fill(kInk));
      // The glint is shifted to the left in both eyes instead of being mirrored, so that the light
      // seems to come from one direction.
      s.Circle(ex - 0.9, f.eyeY - 1.3, 1.05, Fill(kWhite));
    }
    // Blush is drawn even when the eyes are switched off, because a creature that draws its own
    // eyes still gets its cheeks from here.
    s.Ellipse(f.cx + side * blushDx, blushY, 3.0, 1.8, Fill(Hex(0xFF5C8A, 0.45)));
  }
  double cx = f.cx;
  // A value that matches none of the branches, such as 'n', draws no mouth; the penguin uses that
  // and draws a beak instead.
  if (f.mouth == 's') {
    Path m;
    m.M(cx - 2.6, mouthY).Q(cx, mouthY + 2.8, cx + 2.6, mouthY);
    s.Draw(m, Line(kInk, 1.3));
  } else if (f.mouth == 'o') {
    s.Ellipse(cx, mouthY + 1.2, 1.8, 1.6, Outlined(Hex(0xC2455A), kInk, 0.9));
  } else if (f.mouth == 'w') {
    Path m;
    m.M(cx - 3, mouthY).Q(cx - 1.5, mouthY + 2.2, cx, mouthY + 0.2).Q(cx + 1.5, mouthY + 2.2, cx + 3, mouthY);
    s.Draw(m, Line(kInk, 1.2));
  }
}

// A character as a set of drawing functions in the 0 to 90 ball frame. The flag given to arm and
// leg is true for the right-hand limb. The joints are stored for the left limbs, and
// MakeCharacters mirrors them for the right ones.
struct Creature {
  const char* name;
  Color color;
  std::function<void(Svg&, const Palette&)> body;
  std::function<void(Svg&, const Palette&, bool)> arm;
  std::function<void(Svg&, const Palette&, bool)> leg;
  Pt shoulder, hip;  // joints of the left limbs in frame units
};

// The position in this list is the character's id: it becomes the prefix of the sprite names and
// the id in the manifest. Inserting or reordering entries therefore renames the pictures of the
// characters after them, while adding at the end does not.
std::vector<Creature> Creatures() {
  std::vector<Creature> cs;

  // 0: clownfish
  cs.push_back({"fish",
                Hex(0xFF9F1C),
                [](Svg& s, const Palette& p) {
                  Path fin;
                  fin.M(37, 27).Q(41, 12, 56, 17).Q(52, 22, 53, 28).Z();
                  s.Draw(fin, Outlined(p.main, p.dark, kOw));
                  s.Circle(45, 46, 22, Outlined(p.main, p.dark, kOw));
                  // The white stripes are 26 units tall from the centre while the body's radius is
                  // 22, so they are clipped to the body. The pufferfish, otter and penguin follow
                  // the same pattern: fill, clipped markings, then the outline again.
                  s.OpenClip(s.ClipCircle(45, 46, 22));
                  for (int side : {-1, 1}) s.Ellipse(45 + side * 15.5, 46, 3.6, 26, Outlined(kWhite, p.dark, 1.0));
                  s.Close();
                  // The clip runs along the middle of the outline, so the stripes have covered its
                  // inner half. Stroking the circle again restores the full line.
                  s.Circle(45, 46, 22, Line(p.dark, kOw));
                  Gloss(s, 36, 33, 6, 3.4);
                  Face(s, {.eyeY = 46, .gap = 7.5});
                },
                [](Svg& s, const Palette& p, bool r) {
                  // The coordinates describe the left fin; the flag makes Path reflect them about
                  // x = 45, so 25 becomes 65 for the right one. The other limbs built from paths
                  // work the same way.
                  Path f(r);
                  f.M(25, 46).C(16, 40, 9, 47, 11, 55).C(15, 58, 22, 56, 26, 53).Z();
                  s.Draw(f, Outlined(p.main, p.dark, kOw));
                  Path l(r);
                  l.M(22, 49).Q(16, 50, 14, 54);
                  s.Draw(l, Line(p.light, 1.1));
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path t(r);
                  t.M(41, 64).C(36, 70, 30, 73, 30, 79).C(36, 80, 42, 76, 45, 67).Z();
                  s.Draw(t, Outlined(p.main, p.dark, kOw));
                  Path l(r);
                  l.M(33, 77).Q(38, 75, 41, 71);
                  s.Draw(l, Line(kWhite, 1.4));
                },
                {25, 50},
                {43, 66}});

  // 1: octopus
  cs.push_back({"octopus",
                Hex(0xFF6FB5),
                [](Svg& s, const Palette& p) {
                  Path head;
                  head.M(21, 52).C(21, 22, 69, 22, 69, 52).C(69, 61, 60, 65, 45, 65).C(30, 65, 21, 61, 21, 52).Z();
                  s.Draw(head, Outlined(p.main, p.dark, kOw));
                  s.Circle(57, 33, 2.6, Fill(p.light));
                  s.Circle(62.5, 40, 1.7, Fill(p.light));
                  s.Circle(52, 28.5, 1.4, Fill(p.light));
                  Gloss(s, 34, 33, 6, 3.4);
                  Face(s, {.eyeY = 49, .gap = 8, .mouth = 'w'});
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path t(r);
                  t.M(25, 53).C(14, 51, 8, 62, 13, 68).C(16, 71, 21, 69, 20, 65).C(19, 62, 22, 60, 26, 61).Z();
                  s.Draw(t, Outlined(p.main, p.dark, kOw));
                  // Circles do not go through Path, so the suckers are mirrored by hand about the
                  // same axis: 90 - 14.5 puts the right one at 75.5. If the frame's centre
                  // changed, this 90 would have to change with it.
                  for (Pt c : {Pt{14.5, 63}, Pt{18, 58.2}}) s.Circle(r ? 90 - c.x : c.x, c.y, 1.2, Fill(p.light));
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path t(r);
                  t.M(36, 60).C(35, 70, 31, 74, 27, 75).C(23, 76, 25, 81, 30, 80).C(37, 78, 42, 71, 44, 62).Z();
                  s.Draw(t, Outlined(p.main, p.dark, kOw));
                  for (Pt c : {Pt{33, 76}, Pt{37.5, 71}}) s.Circle(r ? 90 - c.x : c.x, c.y, 1.1, Fill(p.light));
                },
                {25, 57},
                {40, 62}});

  // 2: crab
  cs.push_back(
      {"crab",
       Hex(0xF2545B),
       [](Svg& s, const Palette& p) {
         // Stalks come first, then eyes, then the shell. The stalks begin at y = 38, below the
         // shell's top edge at 33, so the shell hides their lower ends.
         for (int side : {-1, 1}) {
           Path stalk;
           stalk.M(45 + side * 7, 38).L(45 + side * 9.5, 25);
           s.Tube(stalk, p.main, p.dark, 3, kOw);
         }
         for (int side : {-1, 1}) {
           double ex = 45 + side * 10;
           s.Circle(ex, 22, 5.2, Outlined(kWhite, p.dark, kOw));
           s.Circle(ex + side * 0.4, 22.6, 2.6, Fill(kInk));
           s.Circle(ex - 0.4, 21.5, 0.9, Fill(kWhite));
         }
         s.Ellipse(45, 50, 24, 17, Outlined(p.main, p.dark, kOw));
         s.Circle(31, 47, 1.6, Fill(p.light));
         s.Circle(59, 47, 1.6, Fill(p.light));
         s.Circle(56, 41, 1.1, Fill(p.light));
         Gloss(s, 35, 40, 6, 3);
         // The crab's eyes are already on their stalks, so Face adds only mouth and cheeks, at
         // heights given here instead of derived from the eye line.
         Face(s, {.eyeY = 48, .gap = 7, .mouth = 's', .mouthY = 51.5, .eyes = false, .blushY = 53, .blushDx = 11});
       },
       [](Svg& s, const Palette& p, bool r) {
         Path a(r);
         a.M(26, 50).L(20, 41);
         s.Tube(a, p.main, p.dark, 5, kOw);
         Path c(r);
         c.M(19, 43).C(11, 42, 8, 32, 12, 25).L(17, 31).L(22, 24).C(27, 29, 27, 41, 19, 43).Z();
         s.Draw(c, Outlined(p.main, p.dark, kOw));
         // The shine on the claw is an ellipse, so both its position and its tilt are mirrored by
         // hand: x goes from 16 to 74 and the angle changes sign.
         s.Ellipse(r ? 90 - 16 : 16, 35, 2, 1.2, Fill(Alpha(kWhite, 0.5)), r ? 40 : -40);
       },
       [](Svg& s, const Palette& p, bool r) {
         // One leg sprite holds two legs of that side, so the pair moves as one around a single
         // hip joint.
         Path a(r), b(r);
         a.M(33, 62).Q(26, 65, 24, 72);
         b.M(38, 65).Q(34, 70, 33, 76);
         s.Tube(a, p.main, p.dark, 3.2, kOw);
         s.Tube(b, p.main, p.dark, 3.2, kOw);
       },
       {26, 50},
       {35, 63}});

  // 3: pufferfish
  cs.push_back({"pufferfish",
                Hex(0xFFD23F),
                [](Svg& s, const Palette& p) {
                  Color spike = Darken(p.main, 0.12);
                  // Twelve spikes, 30 degrees apart, starting at 15. Their bases lie on radius 20,
                  // inside the body's 22, so the body drawn next hides them, while the tips reach
                  // 27 and stick out by 5.
                  for (int k = 0; k < 12; ++k) {
                    double a = (k * 30 + 15) * kPi / 180, w = 8 * kPi / 180;
                    s.Poly({{45 + 20 * std::cos(a - w), 46 + 20 * std::sin(a - w)},
                            {45 + 27 * std::cos(a), 46 + 27 * std::sin(a)},
                            {45 + 20 * std::cos(a + w), 46 + 20 * std::sin(a + w)}},
                           Outlined(spike, p.dark, 1.4));
                  }
                  s.Circle(45, 46, 22, Outlined(p.main, p.dark, kOw));
                  s.OpenClip(s.ClipCircle(45, 46, 22));
                  s.Ellipse(45, 60, 18, 11, Fill(Lighten(p.main, 0.6)));
                  s.Close();
                  s.Circle(45, 46, 22, Line(p.dark, kOw));
                  for (Pt c : {Pt{38, 30}, Pt{52, 29}, Pt{45, 27}, Pt{58, 35}, Pt{32, 36}})
                    s.Circle(c.x, c.y, 1.4, Fill(Hex(0xF08A24)));
                  Gloss(s, 35, 34, 5.5, 3.2);
                  Face(s, {.eyeY = 45, .gap = 7.5, .mouth = 'o'});
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path f(r);
                  f.M(24, 44).C(15, 39, 11, 47, 14, 52).C(16, 56, 22, 54, 24, 51).Z();
                  s.Draw(f, Outlined(Hex(0xFFB627), p.dark, kOw));
                  Path l(r);
                  l.M(21, 47.5).L(16, 48.5);
                  s.Draw(l, Line(p.light, 1));
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path f(r);
                  f.M(40, 66).C(37, 71, 35, 75, 37, 77.5).C(40, 78, 44, 73, 45, 67).Z();
                  s.Draw(f, Outlined(Hex(0xFFB627), p.dark, kOw));
                },
                {23, 48},
                {42, 66}});

  // 4: sea otter, floating on its back with a shell on its tummy
  cs.push_back({"otter",
                Hex(0xB0774A),
                [](Svg& s, const Palette& p) {
                  Color cream = Hex(0xF6E3C6);
                  // Slightly darker than the palette's own outline tone, 0.55 instead of 0.5. The
                  // arms and legs below use the same factor so that their outlines match the body.
                  Color line = Darken(p.main, 0.55);
                  for (int side : {-1, 1}) {  // small ears set low and wide: an otter, not a bear
                    s.Circle(45 + side * 19.5, 33, 3.9, Outlined(p.main, line, kOw));
                    s.Circle(45 + side * 19.5, 33, 1.8, Fill(Darken(p.main, 0.3)));
                  }
                  s.Circle(45, 47, 22.5, Outlined(p.main, line, kOw));
                  s.OpenClip(s.ClipCircle(45, 47, 22.5));
                  s.Ellipse(45, 68, 16, 11, Fill(cream));
                  s.Close();
                  s.Circle(45, 47, 22.5, Line(line, kOw));
                  Path tuft;
                  tuft.M(41, 25.5).Q(43.5, 21.5, 45, 25).Q(46.5, 21, 49.5, 25.5);
                  s.Draw(tuft, Line(line, 1.3));
                  // The pale whiskered muzzle and brows read as "otter" even at a glance.
                  s.Ellipse(45, 53.5, 11.5, 7, Fill(cream));
                  s.Ellipse(40.6, 51.5, 5.8, 4.6, Fill(cream));
                  s.Ellipse(49.4, 51.5, 5.8, 4.6, Fill(cream));
                  // Positive angles turn clockwise on screen, so -12 on the left and 12 on the
                  // right lower the outer end of both brows.
                  for (int side : {-1, 1}) s.Ellipse(45 + side * 8, 38.6, 3.2, 1.5, Fill(cream), side * 12);
                  for (int side : {-1, 1}) {
                    Path w1, w2;
                    w1.M(45 + side * 6.5, 51.5).L(45 + side * 13.5, 50);
                    w2.M(45 + side * 6.5, 53.5).L(45 + side * 13.5, 55);
                    s.Draw(w1, Line(Darken(cream, 0.45), 0.7));
                    s.Draw(w2, Line(Darken(cream, 0.45), 0.7));
                  }
                  Path nose;
                  nose.M(41.8, 48.6).Q(45, 47.2, 48.2, 48.6).Q(47.6, 51.6, 45, 52.2).Q(42.4, 51.6, 41.8, 48.6).Z();
                  s.Draw(nose, Fill(kInk));
                  s.Circle(44, 48.9, 0.7, Fill(kWhite));
                  // A little pink scallop held on the tummy.
                  Color shell = Hex(0xFF9BB3);
                  s.Draw(Path().M(38.5, 66).Q(45, 57, 51.5, 66).Q(45, 69, 38.5, 66).Z(),
                         Outlined(shell, Hex(0xB0475F), 1.0));
                  for (double x : {42.0, 45.0, 48.0}) s.Draw(Path().M(45, 67.2).L(x, 61.6), Line(Hex(0xB0475F), 0.6));
                  Gloss(s, 35, 33, 5.5, 3);
                  // The derived mouth height would be 43 + 4.4 = 47.4, on top of the nose, which
                  // runs from about 47 to 52. Mouth and blush are therefore placed explicitly, and
                  // the face is drawn last so that it lies over the muzzle.
                  Face(s, {.eyeY = 43, .gap = 8, .mouth = 'w', .mouthY = 53, .blushY = 51, .blushDx = 12});
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path a(r);
                  a.M(26, 53).C(20, 55, 16, 59, 17, 63).C(19, 66, 24, 65, 28, 60).Z();
                  s.Draw(a, Outlined(p.main, Darken(p.main, 0.55), kOw));
                  for (Pt c : {Pt{18.6, 62.6}, Pt{21.2, 64.2}})
                    s.Circle(r ? 90 - c.x : c.x, c.y, 0.9, Fill(Darken(p.main, 0.35)));
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path f(r);
                  f.M(40, 66).C(35, 70, 29, 72, 28, 77).C(31, 80, 35, 78, 37, 79.5).C(40, 79, 43, 75, 44, 68).Z();
                  s.Draw(f, Outlined(Darken(p.main, 0.2), Darken(p.main, 0.55), kOw));
                  Path t(r);
                  t.M(32, 77.5).L(36, 73.5);
                  s.Draw(t, Line(Darken(p.main, 0.5), 0.8));
                },
                {26, 55},
                {42, 67}});

  // 5: turtle
  cs.push_back({"turtle",
                Hex(0x5BC763),
                [](Svg& s, const Palette& p) {
                  Color skin = Lighten(p.main, 0.3);
                  Color shell = Darken(p.main, 0.25);
                  s.Circle(45, 48, 21, Outlined(skin, p.dark, kOw));
                  Path cap;
                  cap.M(22, 46).C(20, 22, 70, 22, 68, 46).C(60, 41, 30, 41, 22, 46).Z();
                  // The shell is laid over the head circle and hides its upper part, which is why
                  // the face sits low, with the eyes at 52.5.
                  s.Draw(cap, Outlined(shell, p.dark, kOw));
                  Color plate = Lighten(shell, 0.35);
                  s.Poly(RegularPolygon(45, 32.5, 5.2, 6, 0), Outlined(plate, p.dark, 0.9));
                  s.Poly(RegularPolygon(34.5, 38, 4, 6, 0), Outlined(plate, p.dark, 0.9));
                  s.Poly(RegularPolygon(55.5, 38, 4, 6, 0), Outlined(plate, p.dark, 0.9));
                  Path rim;
                  rim.M(24.5, 44.5).C(32, 41.2, 58, 41.2, 65.5, 44.5);
                  s.Draw(rim, Line(Hex(0xE9F5A0), 1.5));
                  Gloss(s, 36, 30.5, 4.5, 2.4);
                  Face(s, {.eyeY = 52.5, .gap = 7, .mouth = 's'});
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path f(r);
                  f.M(25, 52).C(15, 50, 9, 56, 11, 61).C(15, 63, 22, 60, 26, 57).Z();
                  s.Draw(f, Outlined(Lighten(p.main, 0.3), p.dark, kOw));
                },
                [](Svg& s, const Palette& p, bool r) {
                  // An ellipse cannot be mirrored by Path, so both positions are written out: 53
                  // is 90 - 37. The toes are spaced evenly around x and need no mirroring.
                  double x = r ? 53 : 37;
                  s.Ellipse(x, 68.5, 5.5, 4.5, Outlined(Lighten(p.main, 0.3), p.dark, kOw));
                  for (int i = -1; i <= 1; ++i) s.Circle(x + i * 2.4, 71.3, 0.8, Fill(Lighten(p.main, 0.75)));
                },
                {25, 54},
                {38, 65}});

  // 6: jellyfish
  cs.push_back({"jellyfish",
                Hex(0xB98CFF),
                [](Svg& s, const Palette& p) {
                  Path bell;
                  bell.M(20, 50).C(20, 20, 70, 20, 70, 50);
                  const int n = 8;
                  for (int i = 0; i < n; ++i) {
                    // The hem runs from right to left because the bell curve has just ended at x =
                    // 70. Each scallop is 50/8 = 6.25 wide, so the first spans 70 to 63.75. Its
                    // control point at 56.5 pulls the curve down to 53.25, half of the way.
                    double x0 = 70 - i * 50.0 / n, x1 = 70 - (i + 1) * 50.0 / n;
                    bell.Q((x0 + x1) / 2, 56.5, x1, 50);
                  }
                  bell.Z();
                  std::string g = s.Linear(0, 25, 0, 55, {{0, Lighten(p.main, 0.3)}, {1, p.main}});
                  s.Draw(bell, Outlined(Url(g), p.dark, kOw));
                  for (Pt c : {Pt{28, 45}, Pt{62, 45}, Pt{57, 31}}) s.Circle(c.x, c.y, 1.6, Fill(Lighten(p.main, 0.6)));
                  Gloss(s, 34, 31, 6, 3.2);
                  Face(s, {.eyeY = 40, .gap = 8, .mouth = 's'});
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path t(r);
                  t.M(26, 52).C(20, 56, 25, 61, 20, 66).C(16, 70, 20, 73, 17, 76);
                  // Tentacles are open curves, so they are drawn as tubes: filling one like the
                  // other creatures' arms would close it into a blob.
                  s.Tube(t, Lighten(p.main, 0.25), p.dark, 3, kOw);
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path t(r);
                  t.M(38, 54).C(35, 61, 41, 65, 37, 72).C(35, 76, 38, 78, 37, 80);
                  s.Tube(t, Lighten(p.main, 0.25), p.dark, 3, kOw);
                },
                {26, 52},
                {38, 54}});

  // 7: penguin
  cs.push_back({"penguin",
                Hex(0x3A4E8C),
                [](Svg& s, const Palette& p) {
                  Color outline = Darken(p.main, 0.55);
                  s.Ellipse(45, 46, 22, 24, Outlined(p.main, outline, kOw));
                  // The white face and belly are built from overlapping ellipses and clipped to
                  // the body, so they need not follow its edge themselves.
                  s.OpenClip(s.ClipEllipse(45, 46, 22, 24));
                  s.Circle(39, 42, 9.5, Fill(kWhite));
                  s.Circle(51, 42, 9.5, Fill(kWhite));
                  s.Ellipse(45, 56, 14, 12, Fill(kWhite));
                  s.Close();
                  s.Ellipse(45, 46, 22, 24, Line(outline, kOw));
                  Gloss(s, 36, 28, 5.5, 2.8, -25, 0.35);
                  // No mouth is asked for here because the beak is drawn over the face just below.
                  Face(s, {.eyeY = 41, .gap = 6, .mouth = 'n', .blushY = 46.5, .blushDx = 10.5});
                  Path beak;
                  beak.M(41.5, 46.2).Q(45, 44.6, 48.5, 46.2).Q(45, 51.5, 41.5, 46.2).Z();
                  s.Draw(beak, Outlined(Hex(0xFFA62B), Hex(0x8A4B00), 1.0));
                },
                [](Svg& s, const Palette& p, bool r) {
                  Path w(r);
                  w.M(26, 42).C(17, 47, 13, 57, 16, 64).C(21, 61, 26, 55, 28, 50).Z();
                  s.Draw(w, Outlined(p.main, Darken(p.main, 0.55), kOw));
                },
                [](Svg& s, const Palette&, bool r) {
                  // The feet have fixed colours, so the palette argument has no name; it remains
                  // because all leg functions share one signature.
                  Path f(r);
                  f.M(33, 70).C(31, 75, 37, 76, 39.5, 75.5).C(42, 76, 45, 75, 44, 71).C(41, 68, 36, 68, 33, 70).Z();
                  s.Draw(f, Outlined(Hex(0xFFA62B), Hex(0x8A4B00), kOw));
                  for (double x : {37.0, 40.5}) {
                    Path l(r);
                    l.M(x, 75).L(x, 72.8);
                    s.Draw(l, Line(Hex(0x8A4B00), 0.8));
                  }
                },
                {26, 46},
                {39, 69}});
  return cs;
}

// Crops a part drawing to its bounds and records where it sits in the ball and where its joint is.
void AddPart(const std::string& name, const Svg& s, Pt joint) {
  const Bounds& b = s.Extent();
  // Rounding outwards and adding one leaves a margin of at least one unit and makes the box a
  // whole number of units, so at 200 pixels per unit its pixel size needs no rounding. Bounds of
  // 22.1 to 67.9 give a left edge of 21, a right edge of 69 and a width of 48.
  double vx = std::floor(b.x0) - 1, vy = std::floor(b.y0) - 1;
  double vw = std::ceil(b.x1) + 1 - vx, vh = std::ceil(b.y1) + 1 - vy;
  // Distance from the ball's centre at (45, 45) to the centre of the crop, in world units. A box
  // from 21 to 69 is centred on 45 and gives 0. The y value is negated because SVG counts
  // downwards while the manifest counts upwards.
  double ox = (vx + vw / 2 - 45) / 100, oy = -(vy + vh / 2 - 45) / 100;
  // The joint as a fraction of the crop, measured from the bottom left: a joint at x = 25 in a box
  // that starts at 9 and is 20 wide gives 0.8. The y value is subtracted from 1 for the same
  // change of direction.
  double px = (joint.x - vx) / vw, py = 1 - (joint.y - vy) / vh;
  AddWorld("characters", name, s, vx, vy, vw, vh, 200, "\"offset\": " + Vec2(ox, oy) + ", \"pivot\": " + Vec2(px, py));
}

void DrawCreature(Svg& s, const Creature& c, const Palette& p) {
  // Drawing order is depth here: the limbs go first so that the body covers the ends where they
  // join it. This composes the whole-character pictures; the separate part sprites do not use it.
  c.leg(s, p, false);
  c.leg(s, p, true);
  c.arm(s, p, false);
  c.arm(s, p, true);
  c.body(s, p);
}

// Makes nine pictures per character: a body, four limbs, the loading portrait and three slot
// cards. Manifest builds the names of the parts and the portrait again from the same id prefix, so
// a renamed suffix must be changed there as well.
void MakeCharacters(const std::vector<Creature>& cs) {
  for (size_t id = 0; id < cs.size(); ++id) {
    const Creature& c = cs[id];
    Palette p = MakePalette(c.color);
    std::string prefix = std::to_string(id) + "_";
    {
      Svg s;
      c.body(s, p);
      // The body has no joint of its own, so its pivot is the centre of the ball.
      AddPart(prefix + "body", s, {45, 45});
    }
    for (bool right : {false, true}) {
      Pt sh = c.shoulder, hip = c.hip;
      // The stored joints belong to the left limbs. Reflecting them about 45 matches what Path
      // does with the drawing: a shoulder at 25 becomes 65.
      if (right) sh.x = 90 - sh.x, hip.x = 90 - hip.x;
      Svg a;
      c.arm(a, p, right);
      AddPart(prefix + (right ? "rightArm" : "leftArm"), a, sh);
      Svg l;
      c.leg(l, p, right);
      AddPart(prefix + (right ? "rightLeg" : "leftLeg"), l, hip);
    }
    {
      // Portrait for the loading slots and the home page: the character in a bubble on its colour.
      Svg s;
      std::string bg = s.Radial(128, 118, 126, {{0, Lighten(c.color, 0.8)}, {1, Lighten(c.color, 0.35)}});
      s.Circle(128, 128, 122, Outlined(Url(bg), Darken(c.color, 0.35), 6));
      // Transforms apply from right to left: the point (45, 47) of the character's frame moves to
      // the origin, everything is scaled by 2.8, and the result is placed at (128, 134). Inside
      // the group, coordinates are still those of the ball frame, so it is left out of the bounds.
      s.Open("transform=\"translate(128 134) scale(2.8) translate(-45 -47)\"", false);
      DrawCreature(s, c, p);
      s.Close();
      // Drawn after the character so that the bubble's rim and highlights lie in front of it; the
      // middle is nearly transparent.
      DrawBubble(s, 128, 128, 119, Hex(0xBFEFFF));
      AddUi("characters", prefix + "loading", s, 256, 256);
    }
    // The collection's slot pictures: the character on a card of its colour, the same card framed in gold when it
    // is the one the player races with, and dimmed behind a padlock while it is still locked.
    for (const char* kind : {"slot", "slotSelected", "slotLocked"}) {
      // A std::string makes the comparisons below compare text; comparing two const char pointers
      // with == would compare addresses.
      const std::string k = kind;
      Svg s;
      std::string bg = s.Radial(90, 80, 110, {{0, Lighten(c.color, 0.78)}, {1, Lighten(c.color, 0.3)}});
      s.Rect(8, 8, 164, 164, 30, Outlined(Url(bg), Darken(c.color, 0.4), 5));
      s.Open("transform=\"translate(90 95) scale(1.9) translate(-45 -47)\"", false);
      DrawCreature(s, c, p);
      s.Close();
      if (k == "slotSelected") {
        // The 12 wide brown stroke reaches exactly from 0 to 180, the edges of the card, and the 7
        // wide gold stroke on top leaves 2.5 of brown on either side.
        s.Rect(6, 6, 168, 168, 32, Line(Hex(0x7A4B00), 12));
        s.Rect(6, 6, 168, 168, 32, Line(Hex(0xFFD23F), 7));
        s.Circle(150, 30, 19, Outlined(Hex(0x3DBE5A), Hex(0x1D6B30), 4));
        Path tick;
        tick.M(140, 30).L(147.5, 37.5).L(160, 23);
        s.Draw(tick, Line(kWhite, 5));
      } else if (k == "slotLocked") {
        // The dark veil covers the card and the character. The padlock comes after it and so keeps
        // its full brightness.
        s.Rect(8, 8, 164, 164, 30, Fill(Alpha(Hex(0x2A2D40), 0.62)));
        Path shackle;
        shackle.M(76, 92).L(76, 78).C(76, 60, 104, 60, 104, 78).L(104, 92);
        // Thirteen wide under seven wide leaves a rim of 3 on each side. The shackle ends at y =
        // 92, behind the lock's body, which starts at 88 and is drawn next.
        s.Draw(shackle, Line(Hex(0x3A3A4A), 13));
        s.Draw(shackle, Line(Hex(0xC9CCD8), 7));
        s.Rect(64, 88, 52, 42, 9, Outlined(Hex(0xFFC83D), Hex(0x6B4A00), 4));
        s.Circle(90, 106, 5, Fill(Hex(0x6B4A00)));
        s.Rect(87.5, 107, 5, 12, 2, Fill(Hex(0x6B4A00)));
      }
      AddUi("characters", prefix + k, s, 180, 180);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Obstacles: one warning palette so anything deadly reads at a glance.

const Color kCoral = Hex(0xFF5A5F);
const Color kCoralShade = Hex(0xE23B4B);
const Color kCoralLine = Hex(0x7A1426);
// Bars, square, circle and cross keep 2 units, half this width, between their geometry and the
// edge of the view box, so the outline ends exactly at the edge. A wider line needs a larger
// inset.
constexpr double kObOw = 4;

void HazardStripes(Svg& s, const std::string& clip, double w, double h) {
  // The stripes run over the ends and corners, so they are cut to the given clip, which must have
  // been made on the same Svg.
  s.OpenClip(clip);
  // Each band leans right by its own height, so starting at -h makes the first one touch the top
  // left corner. With h = 50 the bands are 27.5 wide and repeat every 110 units.
  for (double x = -h; x < w + h; x += 2.2 * h)
    s.Poly({{x, h}, {x + 0.55 * h, h}, {x + 1.55 * h, 0}, {x + h, 0}}, Fill(Alpha(kCoralShade, 0.75)));
  s.Close();
}

// The width is in hundredths of a world unit: 300 makes a bar of 3 by 0.5 units. The corner radius
// and the stripe pitch do not depend on it, so bars of different lengths look alike.
void Bar(const std::string& name, double w) {
  const double h = 50, r = 14;
  Svg s;
  s.Rect(2, 2, w - 4, h - 4, r, Fill(kCoral));
  HazardStripes(s, s.ClipRect(2, 2, w - 4, h - 4, r), w, h);
  s.Rect(10, 8, w - 20, 9, 4.5, Fill(Alpha(kWhite, 0.45)));
  // The outline is stroked last, because the clipped stripes run up to the middle of it and would
  // cover its inner half.
  s.Rect(2, 2, w - 4, h - 4, r, Line(kCoralLine, kObOw));
  AddWorld("obstacles", name, s, 0, 0, w, h);
}

void MakeObstacles() {
  Bar("bar", 300);
  Bar("long_bar", 700);
  {
    Svg s;
    s.Circle(50, 50, 48, Outlined(kCoral, kCoralLine, kObOw));
    s.Circle(50, 50, 30, Line(Alpha(kCoralShade, 0.9), 6));
    s.Circle(50, 50, 11, Fill(kCoralShade));
    Gloss(s, 33, 29, 13, 7, -35, 0.5);
    AddWorld("obstacles", "circle", s, 0, 0, 100, 100);
  }
  {
    Svg s;
    std::vector<Pt> tri = {{50, 4}, {96, 96}, {4, 96}};
    s.Poly(tri, Outlined(kCoral, kCoralLine, kObOw));
    s.Poly({{50, 40}, {74, 88}, {26, 88}}, Fill(kCoralShade));
    Path hl;
    hl.M(45, 20).L(24, 64);
    s.Draw(hl, Line(Alpha(kWhite, 0.55), 6));
    AddWorld("obstacles", "spike", s, 0, 0, 100, 100);
  }
  {
    Svg s;
    std::vector<Pt> plus = {{75, 2},    {125, 2},  {125, 75}, {198, 75}, {198, 125}, {125, 125},
                            {125, 198}, {75, 198}, {75, 125}, {2, 125},  {2, 75},    {75, 75}};
    // Filled first without an outline; the outline follows after the shading and highlights so
    // that it stays unbroken on top of them.
    s.Poly(plus, Fill(kCoral));
    s.Rect(84, 10, 32, 180, 10, Fill(Alpha(kCoralShade, 0.6)));
    s.Rect(10, 84, 180, 32, 10, Fill(Alpha(kCoralShade, 0.6)));
    s.Rect(82, 8, 10, 60, 5, Fill(Alpha(kWhite, 0.45)));
    s.Rect(8, 82, 60, 10, 5, Fill(Alpha(kWhite, 0.45)));
    s.Poly(plus, Line(kCoralLine, kObOw));
    s.Circle(100, 100, 14, Outlined(kCoralShade, kCoralLine, 3));
    AddWorld("obstacles", "cross", s, 0, 0, 200, 200);
  }
  {
    Svg s;
    // A five-pointed star reaches 72 up but only about 58 down, as its lower tips stand at an
    // angle. Centring it on 79 instead of 75 evens out the space above and below.
    s.Poly(StarPoints(75, 79, 72, 32, 5), Outlined(kCoral, kCoralLine, kObOw));
    s.Poly(StarPoints(75, 79, 40, 18, 5), Fill(Alpha(kCoralShade, 0.8)));
    Gloss(s, 62, 52, 9, 5, -30, 0.5);
    AddWorld("obstacles", "star", s, 0, 0, 150, 150);
  }
  {
    Svg s;
    const int teeth = 16;
    std::vector<Pt> saw;
    for (int i = 0; i < teeth; ++i) {
      // A tooth takes up 22.5 degrees. It climbs from radius 58 to 72 over the first three
      // quarters, 0 to about 16.9 degrees for tooth 0, and drops back over the rest, which gives
      // the slanted look of a saw.
      double a0 = i * 2 * kPi / teeth, a1 = a0 + 0.75 * 2 * kPi / teeth;
      saw.push_back({75 + 58 * std::cos(a0), 75 + 58 * std::sin(a0)});
      saw.push_back({75 + 72 * std::cos(a1), 75 + 72 * std::sin(a1)});
    }
    s.Poly(saw, Outlined(kCoral, kCoralLine, kObOw));
    s.Circle(75, 75, 44, Line(Alpha(kCoralShade, 0.9), 5));
    Path hub;
    // Two circles in one path: with the even-odd rule the inner one, radius 7, becomes a hole that
    // shows the blade underneath.
    hub.Circle(75, 75, 18).Circle(75, 75, 7);
    s.Draw(hub, Outlined(Hex(0x9B2335), kCoralLine, 3), true);
    Gloss(s, 52, 44, 14, 7, -40, 0.45);
    AddWorld("obstacles", "saw", s, 0, 0, 150, 150);
  }
  {
    Svg s;
    s.Rect(2, 2, 96, 96, 12, Fill(kCoral));
    HazardStripes(s, s.ClipRect(2, 2, 96, 96, 12), 100, 100);
    s.Rect(10, 9, 80, 10, 5, Fill(Alpha(kWhite, 0.45)));
    s.Rect(2, 2, 96, 96, 12, Line(kCoralLine, kObOw));
    AddWorld("obstacles", "square", s, 0, 0, 100, 100);
  }
}

// ---------------------------------------------------------------------------------------------
// Fever capsules: a glowing glass bubble with a seafood inside (view box 80, centre 40,40).

void Seafood(Svg& s, const std::string& kind) {
  const double ow = 1.6;
  // The glint scales with the eye: at radius 2 it is 0.76 wide in radius and sits 0.7 to the left
  // and 0.8 up.
  auto eye = [&](double x, double y, double r) {
    s.Circle(x, y, r, Fill(kInk));
    s.Circle(x - r * 0.35, y - r * 0.4, r * 0.38, Fill(kWhite));
  };
  // All the animals are drawn around (40, 40) and fit inside the glass of radius 29 that
  // MakeCapsules draws beneath them. A kind that matches no branch draws nothing and leaves an
  // empty capsule.
  if (kind == "fish") {
    Color c = Hex(0x3FA9F5), d = Hex(0x1C4E80);
    s.Poly({{48, 41}, {58, 33}, {57, 49}}, Outlined(c, d, ow));
    Path fin;
    fin.M(32, 34).Q(38, 26, 46, 34).Z();
    s.Draw(fin, Outlined(c, d, ow));
    s.Ellipse(38, 41, 13, 8.5, Outlined(c, d, ow));
    s.Ellipse(41, 44, 7, 2.6, Fill(Lighten(c, 0.5)));
    eye(31.5, 39.5, 2.1);
    Gloss(s, 36, 36, 4, 1.8, -10, 0.55);
  } else if (kind == "shrimp") {
    Color c = Hex(0xFF8A5B), d = Hex(0x9E3B1B);
    Path ant;
    ant.M(29, 32).C(24, 24, 30, 20, 36, 22);
    s.Draw(ant, Line(d, 1.1));
    s.Poly({{45, 51}, {36, 57}, {35, 50}}, Outlined(Lighten(c, 0.15), d, ow));
    Path body;
    // The marks below repeat these four curve points, (31, 34), (46, 25), (58, 42) and (44, 51),
    // as plain numbers. Changing the curve means changing those numbers as well.
    body.M(31, 34).C(46, 25, 58, 42, 44, 51);
    s.Tube(body, c, d, 8, ow);
    for (double t : {0.3, 0.5, 0.7}) {
      // Segment marks across the curl, spaced along the cubic.
      double u = 1 - t;
      // The standard cubic formula for the point at t on the body's curve: at t = 0 it would give
      // the start, x = 31, and at t = 1 the end, x = 44.
      double x = u * u * u * 31 + 3 * u * u * t * 46 + 3 * u * t * t * 58 + t * t * t * 44;
      double y = u * u * u * 34 + 3 * u * u * t * 25 + 3 * u * t * t * 42 + t * t * t * 51;
      // The direction of the curve at t, built from the differences between neighbouring points:
      // 46 - 31 = 15, 58 - 46 = 12 and 44 - 58 = -14 for x, and likewise -9, 17 and 9 for y.
      double dx = 3 * u * u * 15 + 6 * u * t * 12 + 3 * t * t * (-14);
      double dy = 3 * u * u * (-9) + 6 * u * t * 17 + 3 * t * t * 9;
      double l = std::hypot(dx, dy);
      Path m;
      // Swapping the two parts of the direction and negating one turns it by 90 degrees, and
      // dividing by its length fixes the size. The mark reaches 3.5 to each side, 7 in all, across
      // a body 8 wide.
      m.M(x - dy / l * 3.5, y + dx / l * 3.5).L(x + dy / l * 3.5, y - dx / l * 3.5);
      s.Draw(m, Line(Lighten(c, 0.45), 1.1));
    }
    eye(32, 33, 1.8);
  } else if (kind == "squid") {
    Color c = Hex(0xFFD6E0), d = Hex(0xB0486B);
    for (double x : {34.0, 38.5, 43.0, 47.5}) {
      Path t;
      t.M(x - 1, 46).C(x - 3, 51, x + 1, 54, x - 1.5, 59);
      s.Tube(t, c, d, 2.4, 1.2);
    }
    s.Poly({{34, 30}, {26, 36}, {34, 38}}, Outlined(Darken(c, 0.05), d, ow));
    s.Poly({{46, 30}, {54, 36}, {46, 38}}, Outlined(Darken(c, 0.05), d, ow));
    Path mantle;
    mantle.M(40, 20).C(48, 28, 49, 38, 48, 46).L(32, 46).C(31, 38, 32, 28, 40, 20).Z();
    s.Draw(mantle, Outlined(c, d, ow));
    s.Circle(40, 31, 1.4, Fill(Hex(0xFF8FB1)));
    s.Circle(44, 37, 1.1, Fill(Hex(0xFF8FB1)));
    eye(36.5, 42, 1.8);
    eye(43.5, 42, 1.8);
  } else if (kind == "crab") {
    Color c = Hex(0xF2545B), d = Hex(0x7A1E24);
    for (int side : {-1, 1}) {
      Path l1, l2;
      l1.M(40 + side * 8, 47).L(40 + side * 14, 52);
      l2.M(40 + side * 5, 50).L(40 + side * 9, 56);
      s.Tube(l1, c, d, 2, 1.1);
      s.Tube(l2, c, d, 2, 1.1);
      Path arm;
      arm.M(40 + side * 8, 41).L(40 + side * 13, 35);
      s.Tube(arm, c, d, 3, 1.1);
      // Mirrored about 40, the centre of the capsule, and not about the default 45 of the
      // character frame.
      Path claw(side > 0, 40);
      claw.M(27, 37).C(21, 36, 20, 29, 23, 25).L(26.5, 29.5).L(30, 24.5).C(33.5, 28, 33, 36, 27, 37).Z();
      s.Draw(claw, Outlined(c, d, ow));
      Path stalk;
      stalk.M(40 + side * 4, 40).L(40 + side * 5, 33);
      s.Tube(stalk, c, d, 1.6, 1);
      s.Circle(40 + side * 5, 31.5, 2.8, Outlined(kWhite, d, 1));
      s.Circle(40 + side * 5, 31.8, 1.4, Fill(kInk));
    }
    // The shell is drawn after the legs, arms and eye stalks, so it covers the ends where they
    // join it.
    s.Ellipse(40, 45, 11, 7.5, Outlined(c, d, ow));
    Gloss(s, 36, 42, 3.5, 1.6, -15, 0.5);
    Path m;
    m.M(38.5, 46.5).Q(40, 48, 41.5, 46.5);
    s.Draw(m, Line(kInk, 1));
  } else if (kind == "shell") {
    Color c = Hex(0xFFB38A), d = Hex(0xA0522D);
    s.Poly({{35, 52}, {45, 52}, {47, 57}, {33, 57}}, Outlined(Darken(c, 0.1), d, ow));
    Path fan;
    fan.M(40, 55).L(24, 39).C(22, 24, 58, 24, 56, 39).Z();
    s.Draw(fan, Outlined(c, d, ow));
    for (int i = 0; i < 5; ++i) {
      double t = (i + 1) / 6.0;
      // The rib ends follow a half sine that approximates the fan's upper edge. The middle rib has
      // t = 0.5, so x = 40 and y = 25, and the 2 added below keeps its end short of the edge.
      double x = 24 + 32 * t, y = 39 - 14 * std::sin(t * kPi);
      Path rib;
      rib.M(40, 54).L(x, y + 2);
      s.Draw(rib, Line(Darken(c, 0.25), 1.2));
    }
    Gloss(s, 34, 32, 4.5, 2.2, -20, 0.55);
  } else if (kind == "octopus") {
    Color c = Hex(0xA66CFF), d = Hex(0x4B2391);
    for (int i = 0; i < 4; ++i) {
      double x = 31 + i * 6;
      Path t;
      t.M(x, 44).C(x - 2, 50, x + 3, 52, x + 1, 57);
      s.Tube(t, c, d, 3, 1.2);
    }
    Path head;
    head.M(28, 46).C(26, 24, 54, 24, 52, 46).C(46, 49, 34, 49, 28, 46).Z();
    s.Draw(head, Outlined(c, d, ow));
    s.Circle(46, 32, 1.6, Fill(Lighten(c, 0.5)));
    Gloss(s, 34, 32, 4, 2, -30, 0.5);
    eye(36, 40, 1.8);
    eye(44, 40, 1.8);
  } else if (kind == "starfish") {
    Color c = Hex(0xFFB703), d = Hex(0xB5651D);
    s.Poly(StarPoints(40, 42, 18, 8, 5), Outlined(c, d, 2.4));
    // With an inner radius of 0 every second point falls on the centre. The distance test skips
    // those, which leaves one dot on each of the five arms.
    for (Pt p : StarPoints(40, 42, 11, 0, 5))
      if (std::hypot(p.x - 40, p.y - 42) > 1) s.Circle(p.x, p.y, 1.2, Fill(Lighten(c, 0.55)));
    eye(37.2, 41, 1.5);
    eye(42.8, 41, 1.5);
    Path m;
    m.M(38.8, 44).Q(40, 45.4, 41.2, 44);
    s.Draw(m, Line(kInk, 0.9));
  }
}

void MakeCapsules() {
  // These names serve both as sprite names and as the keys Seafood tests, so a new kind needs an
  // entry here and a branch there.
  for (const char* kind : {"fish", "shrimp", "squid", "crab", "shell", "octopus", "starfish"}) {
    Svg s;
    // The glow is even up to 0.6 of its radius, 24 units, where the glass of radius 29 covers it.
    // What shows is the part that fades from there to nothing at 40.
    std::string glow =
        s.Radial(40, 40, 40, {{0.6, Hex(0xFFFBE6, 0.95)}, {0.8, Hex(0xFFF2B8, 0.5)}, {1, Hex(0xFFF2B8, 0)}});
    s.Circle(40, 40, 40, Fill(Url(glow)));
    std::string glass =
        s.RadialFocus(40, 40, 29, 34, 32, {{0, Alpha(kWhite, 0.97)}, {0.7, Hex(0xD8F7FF, 0.95)}, {1, Hex(0x6FD6F5)}});
    s.Circle(40, 40, 29, Outlined(Url(glass), Hex(0x2F8FC4), 2.2));
    // The animal goes between the glass and its highlights, so the crescent and rim drawn next lie
    // in front of it and it appears to be inside.
    Seafood(s, kind);
    Path crescent;
    crescent.M(19, 34).C(21, 24, 29, 17, 39, 15).C(31, 20, 26, 26, 23, 35).Z();
    s.Draw(crescent, Fill(Alpha(kWhite, 0.85)));
    s.Circle(21.5, 40, 1.6, Fill(Alpha(kWhite, 0.8)));
    Path rim;
    rim.M(58, 52).C(54, 60, 47, 65, 39, 66);
    s.Draw(rim, Line(Alpha(kWhite, 0.6), 1.8));
    AddWorld("capsules", kind, s, 0, 0, 80, 80);
  }
}

// ---------------------------------------------------------------------------------------------
// Course pieces

void MakeCourse() {
  {
    Svg s;  // checkpoint: a dashed rope of light across the course (11 x 0.6 units)
    // Transparent at top and bottom and brightest halfway, at y = 30, so the rope glows softly
    // without hard edges.
    std::string band =
        s.Linear(0, 0, 0, 60, {{0, Alpha(kWhite, 0)}, {0.5, Alpha(kWhite, 0.45)}, {1, Alpha(kWhite, 0)}});
    s.Rect(0, 10, 1100, 40, 0, Fill(Url(band)));
    // Each 50 unit step holds a 34 unit dash with 8 free on either side, so 22 dashes fill the
    // 1100 units and the pattern begins and ends with the same half gap.
    for (double x = 0; x < 1100; x += 50)
      s.Rect(x + 8, 24, 34, 12, 6, Outlined(Alpha(kWhite, 0.95), Hex(0x2F8FC4, 0.85), 2));
    AddWorld("course", "checkpoint", s, 0, 0, 1100, 60, 100);
  }
  {
    Svg s;  // end line: a checkered band (11 x 0.8 units)
    Color dark = Hex(0x1C2541);
    s.Rect(0, 0, 1100, 80, 0, Fill(dark));
    // Forty columns of 27.5 fill the width. Three rows of 24 run from y = 4 to 76 and leave a dark
    // strip of 4 above and below in the 80 unit band.
    const double w = 1100.0 / 40, h = 24;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 40; ++col)
        if ((row + col) % 2 == 0) s.Rect(col * w, 4 + row * h, w, h, 0, Fill(kWhite));
    s.Rect(0, 4, 1100, 6, 0, Fill(Alpha(kWhite, 0.25)));
    AddWorld("course", "endline", s, 0, 0, 1100, 80, 100);
  }
  {
    // Ocean backdrop (12 x 20 units), white so the race's colour tints it; the top edge is the
    // water surface. Its bottom is plain white: tinted, it matches the camera's background.
    Svg s;
    const double w = 1200, h = 2000, surface = 70;
    Path water;
    water.M(0, surface);
    // One step adds a crest and a trough, and six steps cover the width of 1200. A control point
    // 22 away from the surface bends the curve by half of that, 11 units.
    for (double x = 0; x < w; x += 200)
      water.Q(x + 50, surface - 22, x + 100, surface).Q(x + 150, surface + 22, x + 200, surface);
    water.L(w, h).L(0, h).Z();
    // The shading runs from 86% grey at the surface to white at y = 700. Below that the last
    // colour continues, which makes the rest of the backdrop plain white.
    std::string depth = s.Linear(0, surface, 0, 700, {{0, Grey(0.86)}, {0.35, Grey(0.93)}, {1, kWhite}});
    s.Draw(water, Fill(Url(depth)));
    // The same wave again as an open path, because stroking the closed water shape would also draw
    // white lines down the sides and along the bottom.
    Path foam;
    foam.M(0, surface);
    for (double x = 0; x < w; x += 200)
      foam.Q(x + 50, surface - 22, x + 100, surface).Q(x + 150, surface + 22, x + 200, surface);
    s.Draw(foam, Line(kWhite, 10));
    // Gentle wave marks, fewer and fainter with depth.
    unsigned seed = 7;
    // A small generator with a fixed seed, so the marks fall in the same places on each run and
    // the file's text does not change. Overflow is intended: unsigned arithmetic wraps by
    // definition. The middle bits are scaled to a value from 0 to 1.
    auto rnd = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < 34; ++i) {
      // The three random values are drawn in the order y, x, length, so adding or moving a call
      // changes all the marks after it. The row step of 38 spreads the marks from y = 170 down to
      // at most 1444.
      double y = 170 + i * 38 + rnd() * 20;
      // The start is kept 180 units from the right edge and the length is at most 180, so a mark
      // does not run out of the picture.
      double x = rnd() * (w - 180);
      double len = 90 + rnd() * 90, a = 9;
      // At y = 170 the fade is 1 and the mark's alpha 0.75; at 820 it is 0.5 and gives an alpha of
      // 0.5. The clamp guards the range should the rows be moved.
      double fade = std::clamp(1 - (y - 170) / 1300, 0.0, 1.0);
      Path wave;
      wave.M(x, y).Q(x + len / 4, y - a, x + len / 2, y).Q(x + 3 * len / 4, y + a, x + len, y);
      s.Draw(wave, Line(Grey(0.82, 0.25 + 0.5 * fade), 7));
    }
    // At 50 pixels per unit the 1200 by 2000 box becomes 600 by 1000 pixels. The pivot is the
    // middle of the top edge, so the backdrop extends downwards from where it is placed.
    AddWorld("course", "ocean", s, 0, 0, w, h, 50, "\"pivot\": [0.5, 1]");
  }
  {
    // Sky band (12 x 16 units), tinted by the race's sky colour: light at the horizon (its bottom
    // edge), deeper above, with white clouds.
    Svg s;
    const double w = 1200, h = 1600;
    std::string g = s.Linear(0, 0, 0, h, {{0, Grey(0.8)}, {0.7, Grey(0.93)}, {1, kWhite}});
    s.Rect(0, 0, w, h, 0, Fill(Url(g)));
    // A cloud is four overlapping shapes scaled around (x, y) by k. They are slightly transparent,
    // so the places where they overlap come out a little denser.
    auto cloud = [&](double x, double y, double k) {
      Style st = Fill(Alpha(kWhite, 0.92));
      s.Ellipse(x, y, 90 * k, 34 * k, st);
      s.Circle(x - 40 * k, y - 18 * k, 38 * k, st);
      s.Circle(x + 22 * k, y - 32 * k, 48 * k, st);
      s.Circle(x + 68 * k, y - 8 * k, 30 * k, st);
    };
    cloud(260, 520, 1.4);
    cloud(900, 860, 1.1);
    cloud(420, 1160, 0.9);
    cloud(1010, 300, 0.8);
    // The pivot is the middle of the bottom edge, the horizon, so this band extends upwards, the
    // counterpart of the ocean's pivot at the top.
    AddWorld("course", "sky", s, 0, 0, w, h, 50, "\"pivot\": [0.5, 0]");
  }
  {
    Svg s;
    s.Circle(15, 15, 13.5, Outlined(Alpha(kWhite, 0.15), Alpha(kWhite, 0.95), 2));
    Path hl;
    hl.M(7, 12).Q(8.5, 7.5, 13, 6.5);
    s.Draw(hl, Line(Alpha(kWhite, 0.9), 2));
    AddWorld("course", "particle_bubble", s, 0, 0, 30, 30);
  }
  {
    Svg s;
    std::string g = s.Radial(20, 20, 20, {{0, Alpha(kWhite, 0.6)}, {1, Alpha(kWhite, 0)}});
    s.Circle(20, 20, 20, Fill(Url(g)));
    Path sp;
    // A four-pointed sparkle: the curves between the tips are pulled in towards the centre by
    // control points only 2.5 units away from it on each axis.
    sp.M(20, 1).Q(22.5, 17.5, 39, 20).Q(22.5, 22.5, 20, 39).Q(17.5, 22.5, 1, 20).Q(17.5, 17.5, 20, 1).Z();
    s.Draw(sp, Fill(kWhite));
    AddWorld("course", "particle_spark", s, 0, 0, 40, 40);
  }
  {
    Svg s;
    s.Poly(StarPoints(20, 21, 17, 7.5, 5), Outlined(kWhite, kWhite, 3));
    AddWorld("course", "particle_star", s, 0, 0, 40, 40);
  }
  {
    Svg s;
    std::string g = s.Radial(100, 100, 100, {{0, kWhite}, {0.3, Alpha(kWhite, 0.55)}, {1, Alpha(kWhite, 0)}});
    s.Circle(100, 100, 100, Fill(Url(g)));
    AddWorld("course", "glow", s, 0, 0, 200, 200, 100);
  }
}

// ---------------------------------------------------------------------------------------------
// UI

void Button(const std::string& name, Color face, Color lip, Color line, bool gloss) {
  Svg s;
  const int w = 320, h = 120;
  // The whole plate is painted in the lip colour. The face laid over it ends at y = 102 while the
  // plate goes on to 116, and the 14 units left at the bottom look like the button's thickness.
  s.Rect(4, 4, w - 8, h - 8, 40, Outlined(lip, line, 5));
  std::string g = s.Linear(0, 8, 0, 100, {{0, Lighten(face, 0.12)}, {1, face}});
  s.Rect(9, 8, w - 18, h - 26, 34, Fill(Url(g)));
  if (gloss) s.Rect(28, 15, w - 56, 26, 13, Fill(Alpha(kWhite, 0.4)));
  // A border of 44 holds the whole rounded corner, 4 of inset plus a radius of 40, so stretching
  // the middle does not distort the corners. A larger radius needs a larger border.
  AddUi("ui", name, s, w, h, Border(44, 44, 44, 44));
}

void MakeUi() {
  {
    Svg s;
    s.Rect(0, 0, 4, 4, 0, Fill(kWhite));
    AddUi("ui", "square", s, 4, 4);
  }
  {
    Svg s;
    s.Rect(0, 0, 1, 1, 0, Fill(Alpha(Grey(0), 0.6)));
    AddUi("ui", "dim", s, 1, 1);
  }
  {
    Svg s;
    const int w = 600, h = 720;
    s.Rect(5, 5, w - 10, h - 10, 46, Outlined(Hex(0xBFE0FA), Hex(0x1E5AA8), 8));
    s.Rect(14, 14, w - 28, h - 42, 38, Fill(kWhite));
    s.Rect(40, 24, w - 80, 14, 7, Fill(Hex(0xEAF6FF)));
    // The corner takes 5 of inset plus a radius of 46, which is 51, so a border of 60 keeps it
    // clear of the stretched middle.
    AddUi("ui", "panel", s, w, h, Border(60, 60, 60, 60));
  }
  Button("button", kWhite, Grey(0.72), Grey(0.3), false);
  Button("button_green", Hex(0x5BD66F), Hex(0x2FA84F), Hex(0x1E6B34), true);
  Button("button_yellow", Hex(0xFFD54A), Hex(0xE0A800), Hex(0x8A6200), true);
  {
    Svg s;
    s.Rect(2, 2, 436, 44, 22, Outlined(Hex(0x0E2A4F, 0.6), Hex(0x0A1C36), 4));
    AddUi("ui", "gauge_bg", s, 440, 48, Border(23, 23, 23, 23));  // a middle row to stretch
  }
  {
    Svg s;
    s.Rect(4, 4, 432, 40, 20, Fill(kWhite));
    // The shading for the lower half is a plain rectangle; the clip gives it the bar's rounded
    // ends.
    s.OpenClip(s.ClipRect(4, 4, 432, 40, 20));
    s.Rect(4, 28, 432, 16, 0, Fill(Grey(0.84)));
    s.Close();
    s.Rect(18, 9, 404, 8, 4, Fill(kWhite));
    AddUi("ui", "gauge_fill", s, 440, 48, Border(22, 22, 22, 22));
  }
  {
    Svg s;
    s.Circle(44, 44, 40, Outlined(Alpha(kWhite, 0.3), kWhite, 6));
    s.Circle(44, 44, 33, Line(Alpha(kWhite, 0.45), 2));
    Path hl;
    hl.M(20, 34).Q(26, 20, 40, 16);
    s.Draw(hl, Line(Alpha(kWhite, 0.8), 4));
    AddUi("ui", "gauge_slot", s, 88, 88);
  }
  {
    Svg s;  // an opaque label: a hint over the race
    s.Rect(2, 2, 116, 44, 22, Outlined(Hex(0x12305A), Hex(0x0A1C36), 4));
    AddUi("ui", "pill", s, 120, 48, Border(23, 23, 23, 23));
  }
  // The race's progress bar: a track to stretch, the racers' dots (tinted), the player's tag and the finish flag.
  {
    Svg s;
    s.Rect(1, 1, 22, 118, 11, Fill(Hex(0x0A1C36, 0.8)));
    s.Rect(5, 5, 14, 110, 7, Fill(kWhite));
    // Left and right borders of 12 use up the whole width of 24, so there is no middle column to
    // stretch. The 92 rows between the top and bottom borders are the part that can grow.
    AddUi("ui", "track", s, 24, 120, Border(12, 14, 12, 14));
  }
  for (auto [name, size] : {std::pair{"dot", 40}, std::pair{"dot_small", 26}}) {
    Svg s;  // drawn at the size it is shown, so its edge stays round
    // Everything follows from the size: at 40 the dark disc has radius 19 and the white one 14,
    // which leaves a ring 5 wide. At 26 the ring is 3.25.
    const double r = size / 2.0;
    s.Circle(r, r, r - 1, Fill(Hex(0x0A1C36)));
    s.Circle(r, r, r - 1 - size / 8.0, Fill(kWhite));
    AddUi("ui", name, s, size, size);
  }
  {
    Svg s;  // a tag pointing left at the player's dot
    Path tag;
    tag.M(2, 24)
        .L(16, 6)
        .Q(18, 3, 22, 3)
        .L(88, 3)
        .Q(94, 3, 94, 9)
        .L(94, 39)
        .Q(94, 45, 88, 45)
        .L(22, 45)
        .Q(18, 45, 16, 42)
        .Z();
    s.Draw(tag, Outlined(Hex(0xFFD54A), Hex(0x0A1C36), 3));
    AddUi("ui", "you_tag", s, 96, 48);
  }
  {
    Svg s;  // the finish: a chequered flag on a pole
    s.Rect(8, 4, 6, 58, 3, Outlined(Hex(0xE8EEF5), Hex(0x0A1C36), 2.5));
    s.Rect(14, 6, 44, 30, 2, Outlined(kWhite, Hex(0x0A1C36), 3));
    // The cells fill exactly the space inside the cloth's outline: four columns of 10.25 run from
    // 15.5 to 56.5 and three rows of 9 from 7.5 to 34.5.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        if ((row + col) % 2 == 0) s.Rect(15.5 + col * 10.25, 7.5 + row * 9, 10.25, 9, 0, Fill(Hex(0x1B1B2F)));
    AddUi("ui", "finish_flag", s, 64, 64);
  }
  {
    Svg s;  // the top banner: deep water with a wavy lower edge
    const int w = 720, h = 150;
    Path band;
    band.M(0, 0).L(w, 0).L(w, 122);
    // The lower edge is drawn from right to left, going on from the corner at (720, 122). Each
    // step of 120 adds one dip and one rise, and six steps end at x = 0, where the path is closed.
    for (double x = w; x > 0; x -= 120) band.Q(x - 30, 136, x - 60, 122).Q(x - 90, 108, x - 120, 122);
    band.Z();
    std::string g = s.Linear(0, 0, 0, 140, {{0, Hex(0x3A95E8)}, {1, Hex(0x1E5AA8)}});
    s.Draw(band, Outlined(Url(g), Hex(0x123E7A), 5));
    s.Rect(0, 0, w, 10, 0, Fill(Alpha(kWhite, 0.2)));
    for (Pt b : {Pt{60, 40}, Pt{190, 90}, Pt{330, 30}, Pt{470, 80}, Pt{610, 45}, Pt{680, 95}}) {
      s.Circle(b.x, b.y, 9, Outlined(Alpha(kWhite, 0.08), Alpha(kWhite, 0.3), 2));
    }
    // The wave lies between y = 115 and 129, inside the bottom border of 40, which begins at 110,
    // so stretching the height leaves its shape alone. The side borders are 0, so the full width
    // stretches.
    AddUi("ui", "banner", s, w, h, Border(0, 40, 0, 20));
  }
}

// ---------------------------------------------------------------------------------------------
// Icons: 96 x 96, one outline weight.

constexpr double kIw = 4.5;

// The outline is designed around (48, 50), scaled by k about that point and then moved to (cx,
// cy). For the small heart with k = 0.62, x = 10 becomes 48 - 38 * 0.62 = 24.44.
Path HeartPath(double cx, double cy, double k) {
  Path p;
  auto X = [&](double x) { return cx + (x - 48) * k; };
  auto Y = [&](double y) { return cy + (y - 50) * k; };
  p.M(X(48), Y(84))
      .C(X(22), Y(66), X(10), Y(50), X(13), Y(34))
      .C(X(16), Y(18), X(38), Y(12), X(48), Y(28))
      .C(X(58), Y(12), X(80), Y(18), X(83), Y(34))
      .C(X(86), Y(50), X(74), Y(66), X(48), Y(84))
      .Z();
  return p;
}

// Uses the same scheme as the heart, with (48, 50) as the fixed point of the scaling, so the same
// centre with a smaller k gives an inner line that follows the edge.
Path ShieldPath(double cx, double cy, double k) {
  Path p;
  auto X = [&](double x) { return cx + (x - 48) * k; };
  auto Y = [&](double y) { return cy + (y - 50) * k; };
  p.M(X(48), Y(10))
      .C(X(60), Y(18), X(72), Y(20), X(84), Y(20))
      .C(X(84), Y(54), X(72), Y(74), X(48), Y(88))
      .C(X(24), Y(74), X(12), Y(54), X(12), Y(20))
      .C(X(24), Y(20), X(36), Y(18), X(48), Y(10))
      .Z();
  return p;
}

// Points and gloss scale with r, but the outline width does not, so callers choose one that suits
// the size.
void StarIcon(Svg& s, double cx, double cy, double r, Color c, Color line, double w) {
  s.Poly(StarPoints(cx, cy, r, r * 0.44, 5), Outlined(c, line, w));
  Gloss(s, cx - r * 0.3, cy - r * 0.22, r * 0.22, r * 0.12, -30, 0.55);
}

void Crown(Svg& s, double cx, double bottom, double w, Color gold, Color line, double lw) {
  // The crown is designed 64 units wide, with y counted upwards as negative numbers from its
  // bottom edge. A width of 80 gives k = 1.25, so the middle point, at -48, stands 60 above the
  // bottom.
  double k = w / 64;
  auto X = [&](double x) { return cx + x * k; };
  auto Y = [&](double y) { return bottom + y * k; };
  s.Poly({{X(-32), Y(-40)},
          {X(-16), Y(-20)},
          {X(0), Y(-48)},
          {X(16), Y(-20)},
          {X(32), Y(-40)},
          {X(28), Y(0)},
          {X(-28), Y(0)}},
         Outlined(gold, line, lw));
  s.Rect(X(-28), Y(-11), 56 * k, 11 * k, 2 * k, Fill(Darken(gold, 0.15)));
  for (Pt t : {Pt{-32, -40}, Pt{0, -48}, Pt{32, -40}})
    s.Circle(X(t.x), Y(t.y), 4.5 * k, Outlined(gold, line, lw * 0.7));
  s.Circle(X(0), Y(-5.5), 3.4 * k, Fill(Hex(0xFF3D6E)));
  s.Circle(X(-15), Y(-5.5), 2.6 * k, Fill(Hex(0x3AA0FF)));
  s.Circle(X(15), Y(-5.5), 2.6 * k, Fill(Hex(0x3AA0FF)));
  Gloss(s, X(-12), Y(-26), 4 * k, 2 * k, -30, 0.5);
}

void MakeIcons() {
  // Gives each icon a fresh drawing, and so its own ids, and files it under the common size of 96
  // by 96.
  auto icon = [](const std::string& name, const std::function<void(Svg&)>& draw) {
    Svg s;
    draw(s);
    AddUi("icons", name, s, 96, 96);
  };
  icon("heart", [](Svg& s) {
    s.Draw(HeartPath(48, 50, 1), Outlined(Hex(0xFF4D6D), Hex(0x8C1030), kIw));
    Gloss(s, 31, 32, 8, 5, -35, 0.55);
  });
  icon("heart_empty", [](Svg& s) {
    s.Draw(HeartPath(48, 50, 1), Outlined(Hex(0xD3DAE4), Hex(0x6B7788), kIw));
    s.Draw(HeartPath(48, 52, 0.62), Fill(Hex(0xB9C3D1)));
  });
  icon("pearl", [](Svg& s) {
    std::string g = s.RadialFocus(48, 50, 36, 38, 38, {{0, kWhite}, {0.5, Hex(0xF8E9F4)}, {1, Hex(0xCDB6E3)}});
    s.Circle(48, 50, 34, Outlined(Url(g), Hex(0x7D6A9E), kIw));
    Gloss(s, 36, 36, 9, 5, -35, 0.9);
    s.Poly(StarPoints(70, 24, 9, 2.5, 4, 0), Fill(kWhite));
  });
  icon("shield", [](Svg& s) {
    s.Draw(ShieldPath(48, 49, 1), Outlined(Hex(0x3C8DFF), Hex(0x123E8C), kIw));
    s.Draw(ShieldPath(48, 50, 0.72), Line(Alpha(kWhite, 0.5), 3));
    StarIcon(s, 48, 48, 14, kWhite, Hex(0x123E8C), 2.5);
    Gloss(s, 30, 30, 7, 4, -30, 0.45);
  });
  icon("booster", [](Svg& s) {
    // The rocket is drawn upright and turned by 40 degrees about the icon's centre. Its tracked
    // bounds ignore the rotation, which does no harm here because AddUi uses a fixed box.
    s.Open("transform=\"rotate(40 48 48)\"");
    Path flame;
    flame.M(38, 64).Q(48, 96, 58, 64).Z();
    s.Draw(flame, Outlined(Hex(0xFFB703), Hex(0xB5470B), 3));
    Path inner;
    inner.M(43, 64).Q(48, 82, 53, 64).Z();
    s.Draw(inner, Fill(Hex(0xFFF1A8)));
    for (int side : {-1, 1}) {
      // Only the left fin is written out; for the right side the path is reflected about 48, the
      // middle of the icon.
      Path fin(side > 0, 48);
      fin.M(37, 46).L(25, 66).L(37, 64).Z();
      s.Draw(fin, Outlined(Hex(0xFF5A5F), Hex(0x7A1426), 3.5));
    }
    Path body;
    body.M(48, 6).C(62, 20, 64, 42, 60, 66).L(36, 66).C(32, 42, 34, 20, 48, 6).Z();
    s.Draw(body, Outlined(Hex(0xF4F7FB), Hex(0x2B3A55), kIw));
    s.Circle(48, 34, 7.5, Outlined(Hex(0x5AB9FF), Hex(0x2B3A55), 3));
    s.Circle(46, 32, 2.2, Fill(Alpha(kWhite, 0.8)));
    Path tip;
    tip.M(40, 16).Q(48, 12, 56, 16);
    s.Draw(tip, Line(Hex(0xFF5A5F), 4));
    s.Close();
  });
  icon("ad", [](Svg& s) {
    Path ant;
    ant.M(34, 10).L(48, 24).L(62, 10);
    s.Draw(ant, Line(Hex(0x2E1F7A), 4));
    s.Rect(8, 24, 80, 60, 13, Outlined(Hex(0x7B61FF), Hex(0x2E1F7A), kIw));
    s.Rect(16, 31, 64, 46, 8, Fill(Hex(0xEAF6FF)));
    s.Poly({{41, 42}, {41, 66}, {61, 54}}, Outlined(Hex(0xFF5A5F), Hex(0x7A1426), 3));
    s.Rect(26, 84, 10, 6, 2, Fill(Hex(0x2E1F7A)));
    s.Rect(60, 84, 10, 6, 2, Fill(Hex(0x2E1F7A)));
  });
  icon("clock", [](Svg& s) {
    s.Rect(42, 5, 12, 8, 3, Outlined(Hex(0x5AB9FF), Hex(0x123E8C), 3));
    s.Circle(48, 52, 36, Outlined(kWhite, Hex(0x1E5AA8), 6));
    s.Circle(48, 52, 29, Line(Hex(0xD6ECFF), 2.5));
    for (int i = 0; i < 12; ++i) {
      // Marks divisible by three start at radius 22 and the others at 25, and all end at 28, so
      // the quarter marks are longer. The count starts at the three o'clock position.
      double a = i * kPi / 6, r0 = i % 3 == 0 ? 22 : 25;
      Path t;
      t.M(48 + r0 * std::cos(a), 52 + r0 * std::sin(a)).L(48 + 28 * std::cos(a), 52 + 28 * std::sin(a));
      s.Draw(t, Line(Hex(0x1E5AA8), 2.5));
    }
    Path hands;
    // One bent path draws both hands, with its corner on the clock's centre at (48, 52), so they
    // share a single smooth joint.
    hands.M(48, 30).L(48, 52).L(62, 59);
    s.Draw(hands, Line(kInk, 5));
    s.Circle(48, 52, 4, Fill(Hex(0xFF5A5F)));
  });
  icon("trophy", [](Svg& s) {
    Color gold = Hex(0xFFC93C), line = Hex(0x8A5A00);
    for (int side : {-1, 1}) {
      // The handles are mirrored about the icon's centre and drawn before the cup, which hides
      // their ends.
      Path h(side > 0, 48);
      h.M(28, 24).C(10, 22, 12, 48, 34, 50);
      s.Tube(h, gold, line, 5, 2.5);
    }
    s.Rect(41, 56, 14, 16, 2, Outlined(Darken(gold, 0.1), line, 3.5));
    s.Rect(26, 70, 44, 16, 5, Outlined(gold, line, kIw));
    Path cup;
    cup.M(24, 14).L(72, 14).C(72, 44, 62, 60, 48, 60).C(34, 60, 24, 44, 24, 14).Z();
    s.Draw(cup, Outlined(gold, line, kIw));
    StarIcon(s, 48, 34, 11, Hex(0xFFF3B0), line, 2);
    Gloss(s, 32, 24, 4, 7, 0, 0.5);
  });
  icon("settings", [](Svg& s) {
    Path gear;
    const int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
      // One tooth is a 45 degree step of five points: two on the root circle of 30, two on the tip
      // circle of 41 and one back on the root. The tip spans 0.18 of a step to either side, about
      // 8 degrees. The next tooth starts where this step ends.
      double a = i * 2 * kPi / teeth, t = 2 * kPi / teeth;
      std::vector<Pt> pts = {{48 + 30 * std::cos(a - t * 0.5), 48 + 30 * std::sin(a - t * 0.5)},
                             {48 + 30 * std::cos(a - t * 0.28), 48 + 30 * std::sin(a - t * 0.28)},
                             {48 + 41 * std::cos(a - t * 0.18), 48 + 41 * std::sin(a - t * 0.18)},
                             {48 + 41 * std::cos(a + t * 0.18), 48 + 41 * std::sin(a + t * 0.18)},
                             {48 + 30 * std::cos(a + t * 0.28), 48 + 30 * std::sin(a + t * 0.28)}};
      // Only the very first point is a move. A move per tooth would split the gear into separate
      // pieces instead of one outline.
      for (size_t k = 0; k < pts.size(); ++k)
        (i == 0 && k == 0) ? gear.M(pts[k].x, pts[k].y) : gear.L(pts[k].x, pts[k].y);
    }
    // The outline must be closed before the circle begins its own loop. The even-odd fill in the
    // next line then makes that circle the axle hole.
    gear.Z().Circle(48, 48, 12);
    s.Draw(gear, Outlined(Hex(0x8FA3BF), Hex(0x34465E), kIw), true);
    s.Circle(48, 48, 21, Line(Alpha(kWhite, 0.45), 3));
  });
  icon("back", [](Svg& s) {
    s.Poly({{12, 48}, {44, 16}, {44, 34}, {84, 34}, {84, 62}, {44, 62}, {44, 80}}, Outlined(kWhite, Hex(0x1E3A66), 6));
  });
  icon("close", [](Svg& s) {
    Path a, b;
    a.M(24, 24).L(72, 72);
    b.M(72, 24).L(24, 72);
    // Both dark strokes go down before the white ones. Finishing one bar at a time would draw the
    // second bar's dark edge across the first at the crossing.
    s.Draw(a, Line(Hex(0x1E3A66), 26));
    s.Draw(b, Line(Hex(0x1E3A66), 26));
    s.Draw(a, Line(kWhite, 15));
    s.Draw(b, Line(kWhite, 15));
  });
  icon("lock", [](Svg& s) {
    Path shackle;
    shackle.M(32, 46).L(32, 32).C(32, 12, 64, 12, 64, 32).L(64, 46);
    // The shackle comes before the body, which covers its two ends.
    s.Tube(shackle, Hex(0xB8C4D6), Hex(0x34465E), 8, 3);
    s.Rect(18, 42, 60, 46, 10, Outlined(Hex(0xFFC93C), Hex(0x8A5A00), kIw));
    s.Circle(48, 60, 6, Fill(Hex(0x5A3A00)));
    s.Rect(45, 62, 6, 13, 3, Fill(Hex(0x5A3A00)));
    s.Rect(25, 48, 46, 7, 3.5, Fill(Alpha(kWhite, 0.45)));
  });
  icon("check", [](Svg& s) {
    Path c;
    c.M(18, 50).L(40, 72).L(80, 26);
    s.Draw(c, Line(Hex(0x1E6B34), 25));
    s.Draw(c, Line(Hex(0x4CD964), 14));
  });
  icon("star", [](Svg& s) { StarIcon(s, 48, 52, 42, Hex(0xFFD23F), Hex(0xA86B00), kIw); });
  icon("crown", [](Svg& s) { Crown(s, 48, 80, 80, Hex(0xFFC93C), Hex(0x8A5A00), kIw); });
}

// ---------------------------------------------------------------------------------------------
// Tier badges (160 x 160). Each tier up the ladder adds splendour: material, wings, crown, rays.

const char* kTierNames[13] = {"WOOD",  "STONE",  "BRONZE",       "SILVER",     "GOLD",     "PRO",
                              "HERO",  "MASTER", "GRAND_MASTER", "CHALLENGER", "CHAMPION", "ULTIMATE_CHAMPION",
                              "LEGEND"};

// Adds a vertical gradient to the drawing and returns its id. The narrow step between 0.45 and
// 0.55 makes the band of reflected light look like metal. Top and bottom are heights in the badge
// and should match the shape being filled.
std::string Metal(Svg& s, Color c, double top = 26, double bottom = 146) {
  return s.Linear(0, top, 0, bottom, {{0, Lighten(c, 0.5)}, {0.45, Lighten(c, 0.1)}, {0.55, c}, {1, Darken(c, 0.22)}});
}

// The shield is scaled by k about (80, 84), and cy then moves it up or down. With k = 0.82 the
// corner at x = 26 moves in to 35.72, so a second call with a smaller k gives a line that runs
// inside the rim.
Path BadgeShield(double k, double cy = 84) {
  Path p;
  auto X = [&](double x) { return 80 + (x - 80) * k; };
  auto Y = [&](double y) { return cy + (y - 84) * k; };
  p.M(X(26), Y(34))
      .Q(X(80), Y(16), X(134), Y(34))
      .L(X(132), Y(80))
      .C(X(130), Y(114), X(106), Y(134), X(80), Y(148))
      .C(X(54), Y(134), X(30), Y(114), X(28), Y(80))
      .Z();
  return p;
}

// The lift shifts the wings vertically, and a negative value raises them. Callers draw them before
// the badge so that it covers their roots.
void Wings(Svg& s, Color c, Color line, double lift, double spread) {
  // Four feathers fanning out from behind the badge; `spread` scales the reach from the centre.
  for (bool right : {false, true}) {
    Path w(right, 80);
    // Scales only the horizontal distance from the centre at 80. A spread of 0.9 moves the root
    // from 54 to 56.6 and the farthest tip from 2 to 9.8, while heights stay as they are.
    auto X = [&](double x) { return 80 - (80 - x) * spread; };
    double y = lift;
    w.M(X(54), 52 + y)
        .C(X(38), 34 + y, X(20), 22 + y, X(2), 20 + y)
        .Q(X(8), 34 + y, X(20), 40 + y)
        .Q(X(6), 46 + y, X(3), 53 + y)
        .Q(X(14), 59 + y, X(25), 60 + y)
        .Q(X(13), 68 + y, X(11), 77 + y)
        .Q(X(21), 79 + y, X(31), 77 + y)
        .Q(X(25), 85 + y, X(26), 93 + y)
        .Q(X(42), 93 + y, X(56), 90 + y)
        .Z();
    std::string g = s.Linear(0, 20 + y, 0, 93 + y, {{0, Lighten(c, 0.6)}, {1, c}});
    s.Draw(w, Outlined(Url(g), line, 3.5));
    // These are the notches between the feathers, the same points at which the curves above meet.
    // The strokes start there and run inwards, so they must move along with the outline.
    for (Pt v : {Pt{20, 40}, Pt{25, 60}, Pt{31, 77}}) {
      Path f(right, 80);
      f.M(X(v.x), v.y + y).Q(X(v.x + 10), v.y + y + 2, X(v.x + 18), v.y + y + 6);
      s.Draw(f, Line(Alpha(line, 0.6), 2));
    }
  }
}

void Rays(Svg& s, Color c, int n, double r0, double r1, double alpha) {
  for (int i = 0; i < n; ++i) {
    // Ray 0 points straight up. The half width is 0.45 of half a step: with 16 rays the step is
    // 22.5 degrees and a ray reaches about 5 degrees to either side, which leaves a gap a little
    // wider than the ray.
    double a = i * 2 * kPi / n - kPi / 2, w = kPi / n * 0.45;
    s.Poly({{80 + r0 * std::cos(a - w), 84 + r0 * std::sin(a - w)},
            {80 + r1 * std::cos(a), 84 + r1 * std::sin(a)},
            {80 + r0 * std::cos(a + w), 84 + r0 * std::sin(a + w)}},
           Fill(Alpha(c, alpha)));
  }
}

void Laurel(Svg& s, Color c, Color line) {
  // Pointed leaves along a circle round the badge, from the bottom up both sides, tilted outwards.
  for (int side : {-1, 1}) {
    for (int i = 0; i < 7; ++i) {
      // Angles run from 100 to 220 degrees. The first leaf sits near the bottom, about 11 units
      // from the middle, and the last one at about y = 42, so the wreath stays open at the top.
      double a = (100 + i * 20) * kPi / 180;
      Pt p{80 + side * -66 * std::cos(a), 84 + 66 * std::sin(a)};
      // Upward tangent of the arc on this side, turned 30 degrees away from the badge.
      double tx = side * -std::sin(a), ty = -std::cos(a);
      // SVG's y grows downwards, so a positive ty points down. Reversing both parts makes the leaf
      // point up along the wreath.
      if (ty > 0) tx = -tx, ty = -ty;
      // In radians, about 29 degrees. The sign follows the side, so leaves on the left and right
      // lean away from each other.
      double turn = side * 0.5;
      double dx = tx * std::cos(turn) - ty * std::sin(turn), dy = tx * std::sin(turn) + ty * std::cos(turn);
      double nx = -dy, ny = dx;
      // The leaf extends 11 to each side of its middle, so it is 22 long. The control points below
      // lie at twice the half width, and a quadratic curve reaches half of that distance, which
      // leaves 5.5 on each side.
      const double len = 11, half = 5.5;
      Pt base{p.x - dx * len, p.y - dy * len}, tip{p.x + dx * len, p.y + dy * len};
      Path leaf;
      leaf.M(base.x, base.y)
          .Q(p.x + nx * half * 2, p.y + ny * half * 2, tip.x, tip.y)
          .Q(p.x - nx * half * 2, p.y - ny * half * 2, base.x, base.y)
          .Z();
      s.Draw(leaf, Outlined(i % 2 ? Lighten(c, 0.15) : c, line, 2.2));
    }
  }
}

void Gem(Svg& s, double cx, double cy, double r, Color c) {
  Color line = Darken(c, 0.5);
  s.Poly({{cx, cy - r}, {cx + r * 0.85, cy - r * 0.25}, {cx, cy + r}, {cx - r * 0.85, cy - r * 0.25}},
         Outlined(c, line, 2.5));
  // The lighter upper facet is laid over the outlined stone and shares its top and side corners,
  // which gives it a cut look.
  s.Poly({{cx, cy - r}, {cx + r * 0.85, cy - r * 0.25}, {cx, cy - r * 0.05}, {cx - r * 0.85, cy - r * 0.25}},
         Fill(Lighten(c, 0.45)));
  Path f;
  f.M(cx, cy - r * 0.05).L(cx, cy + r);
  s.Draw(f, Line(Alpha(line, 0.5), 1.2));
  Gloss(s, cx - r * 0.3, cy - r * 0.45, r * 0.22, r * 0.1, -25, 0.8);
}

void Anchor(Svg& s, double cx, double cy, Color c, Color line) {
  Path stem;
  stem.M(cx, cy - 22).L(cx, cy + 22);
  Path arc;
  arc.M(cx - 22, cy + 6).C(cx - 20, cy + 22, cx + 20, cy + 22, cx + 22, cy + 6);
  Path bar;
  bar.M(cx - 12, cy - 10).L(cx + 12, cy - 10);
  // All the dark strokes go first and all the coloured ones after, so no outline crosses the
  // joints between stem, arc and bar. Eleven under 5.5 leaves a rim of 2.75.
  for (const Path* p : {&stem, &arc, &bar}) s.Draw(*p, Line(line, 11));
  for (const Path* p : {&stem, &arc, &bar}) s.Draw(*p, Line(c, 5.5));
  s.Circle(cx, cy - 26, 6, Outlined(c, line, 3));
}

void Trident(Svg& s, double cx, double cy, Color c, Color line) {
  Path p;
  p.M(cx, cy - 18).L(cx, cy + 30);
  Path fork;
  fork.M(cx - 16, cy - 22)
      .L(cx - 16, cy - 4)
      .Q(cx - 16, cy + 4, cx, cy + 4)
      .Q(cx + 16, cy + 4, cx + 16, cy - 4)
      .L(cx + 16, cy - 22);
  // As with the anchor, both dark strokes come before both coloured ones, so shaft and fork merge
  // without a line between them. The three points are added last and cover the ends of the prongs.
  s.Draw(p, Line(line, 11));
  s.Draw(fork, Line(line, 11));
  s.Draw(p, Line(c, 5.5));
  s.Draw(fork, Line(c, 5.5));
  for (double x : {cx - 16, cx, cx + 16})
    s.Poly({{x - 6, cy - 18}, {x, cy - 32}, {x + 6, cy - 18}}, Outlined(c, line, 2.5));
}

void Chevron(Svg& s, double cy, Color c, Color line) {
  Path p;
  p.M(56, cy + 10).L(80, cy - 8).L(104, cy + 10);
  s.Draw(p, Line(line, 15));
  s.Draw(p, Line(c, 8));
}

// Emblems of the unranked tiers, replaced by the level digit on the step pictures.
void UnrankedEmblem(Svg& s, int tier) {
  // Covers tiers 0 to 4; any other number draws nothing. TierBadge calls it for those five, and
  // the higher tiers draw their own centre.
  switch (tier) {
    case 0: {  // sprout
      Path stem;
      stem.M(80, 112).Q(78, 96, 80, 82);
      s.Draw(stem, Line(Hex(0x2F6B1F), 8));
      s.Draw(stem, Line(Hex(0x6CC04A), 4));
      Path l;
      l.M(80, 86).C(66, 90, 54, 80, 56, 66).C(70, 64, 80, 72, 80, 86).Z();
      // Reflected about 80, the middle of the badge, so coordinates written for a left leaf give
      // the right one.
      Path r(true, 80);
      r.M(80, 80).C(66, 84, 56, 72, 60, 58).C(74, 58, 82, 66, 80, 80).Z();
      s.Draw(l, Outlined(Hex(0x7BD35A), Hex(0x2F6B1F), 3));
      s.Draw(r, Outlined(Hex(0x8FE06A), Hex(0x2F6B1F), 3));
      break;
    }
    case 1:  // pebbles
      s.Ellipse(80, 104, 26, 12, Outlined(Hex(0x7E8893), Hex(0x3C434B), 3));
      s.Ellipse(78, 84, 19, 10, Outlined(Hex(0x98A2AD), Hex(0x3C434B), 3));
      s.Ellipse(81, 67, 12, 7, Outlined(Hex(0xB5BEC8), Hex(0x3C434B), 3));
      Gloss(s, 74, 64, 4, 2, -10, 0.6);
      break;
    case 2: {  // scallop shell
      Color c = Hex(0xFFD3B0), d = Hex(0x6B3A15);
      Path fan;
      fan.M(80, 112).L(54, 84).C(50, 56, 110, 56, 106, 84).Z();
      s.Draw(fan, Outlined(c, d, 3.5));
      for (int i = 1; i <= 5; ++i) {
        // The five ribs divide the fan's width into sixths, and their ends follow a half sine: the
        // middle one ends at x = 80, y = 64.
        double t = i / 6.0;
        Path rib;
        rib.M(80, 110).L(54 + 52 * t, 84 - 20 * std::sin(t * kPi));
        s.Draw(rib, Line(Darken(c, 0.3), 2.2));
      }
      s.Rect(70, 108, 20, 9, 3, Outlined(Darken(c, 0.1), d, 3));
      break;
    }
    case 3: {  // fish
      Color c = Hex(0x4FA3FF), d = Hex(0x1C3E70);
      s.Poly({{96, 86}, {114, 72}, {114, 100}}, Outlined(c, d, 3.5));
      s.Ellipse(76, 86, 26, 17, Outlined(c, d, 3.5));
      s.Ellipse(80, 92, 14, 5, Fill(Lighten(c, 0.5)));
      s.Circle(63, 82, 4.2, Fill(kInk));
      s.Circle(61.8, 80.6, 1.5, Fill(kWhite));
      break;
    }
    case 4: StarIcon(s, 80, 88, 30, Hex(0xFFF3B0), Hex(0x8A5A00), 3.5); break;
    default: break;
  }
}

// digit 0: the tier badge with its emblem; 1..9: the step picture with that level on it.
void TierBadge(Svg& s, int tier, int digit) {
  // Shared by the first five tiers, which pass their own outline colour. The tiers above do not
  // call it, so the digit has no effect on them.
  auto centre = [&](Color line) {
    if (digit > 0)
      s.Text(80, 113, 78, std::to_string(digit), Outlined(kWhite, line, 11));
    else
      UnrankedEmblem(s, tier);
  };
  switch (tier) {
    case 0: {  // WOOD: planks
      Color c = Hex(0xC68642), line = Hex(0x5A3410);
      Path shield = BadgeShield(1);
      s.Draw(shield, Outlined(c, line, 6));
      // The planks' seams are drawn from y = 20 to 150, past the shield, and cut to its outline.
      // The clip uses the same path as the fill, so the two cannot drift apart.
      s.OpenClip(s.ClipPath(shield));
      for (double x : {54.0, 80.0, 106.0}) {
        Path seam;
        seam.M(x, 20).L(x, 150);
        s.Draw(seam, Line(Darken(c, 0.3), 2.5));
      }
      for (Pt k : {Pt{66, 54}, Pt{94, 120}, Pt{42, 96}}) s.Ellipse(k.x, k.y, 4, 2.5, Line(Darken(c, 0.3), 2));
      s.Close();
      s.Draw(BadgeShield(0.82), Line(Alpha(Lighten(c, 0.4), 0.8), 3));
      centre(line);
      break;
    }
    case 1: {  // STONE: speckled
      Color c = Hex(0xA7B0BA), line = Hex(0x4A5058);
      Path shield = BadgeShield(1);
      s.Draw(shield, Outlined(Url(Metal(s, c)), line, 6));
      s.OpenClip(s.ClipPath(shield));
      for (Pt k : {Pt{48, 50}, Pt{112, 60}, Pt{60, 120}, Pt{102, 112}, Pt{40, 86}, Pt{122, 90}, Pt{86, 40}})
        s.Circle(k.x, k.y, 3, Fill(Darken(c, 0.25)));
      Path crack;
      crack.M(118, 44).L(108, 56).L(114, 64);
      s.Draw(crack, Line(Darken(c, 0.35), 2.5));
      s.Close();
      s.Draw(BadgeShield(0.82), Line(Alpha(kWhite, 0.5), 3));
      centre(line);
      break;
    }
    case 2: {  // BRONZE: metal with rivets
      Color c = Hex(0xD98C4A), line = Hex(0x6B3A15);
      s.Draw(BadgeShield(1), Outlined(Url(Metal(s, c)), line, 6));
      s.Draw(BadgeShield(0.82), Line(Alpha(Lighten(c, 0.5), 0.9), 4));
      for (Pt k : {Pt{40, 42}, Pt{120, 42}, Pt{80, 136}}) s.Circle(k.x, k.y, 3.5, Outlined(Lighten(c, 0.4), line, 1.5));
      centre(line);
      break;
    }
    case 3: {  // SILVER: small wings
      Color c = Hex(0xCCD6E2), line = Hex(0x56657A);
      // The layers go from back to front, here and in the tiers above: rays or wings first, then
      // the badge, then its inner line, the emblem and any crown.
      Wings(s, Hex(0xDDE5EE), line, 0, 0.9);
      s.Draw(BadgeShield(0.92), Outlined(Url(Metal(s, c)), line, 6));
      s.Draw(BadgeShield(0.76), Line(Alpha(kWhite, 0.8), 4));
      centre(line);
      break;
    }
    case 4: {  // GOLD: wings and a crown
      Color c = Hex(0xFFC93C), line = Hex(0x8A5A00);
      Wings(s, Hex(0xFFD86B), line, 0, 1);
      // The shield is scaled to 0.9 and lowered to 90, which puts the middle of its top edge at
      // about y = 37. The crown's base at 36 therefore rests on it.
      s.Draw(BadgeShield(0.9, 90), Outlined(Url(Metal(s, c)), line, 6));
      s.Draw(BadgeShield(0.74, 90), Line(Alpha(kWhite, 0.7), 4));
      Crown(s, 80, 36, 46, c, line, 3);
      centre(line);
      break;
    }
    case 5: {  // PRO: teal hexagon, chevrons
      Color c = Hex(0x2EC4B6), line = Hex(0x0E5F58);
      // Flat at the sides and pointed at the top. The gradient's range is widened to 16 and 148 to
      // match the hexagon, which runs from y = 16 to 148.
      s.Poly(RegularPolygon(80, 82, 66, 6, -90), Outlined(Url(Metal(s, c, 16, 148)), line, 6));
      s.Poly(RegularPolygon(80, 82, 52, 6, -90), Line(Alpha(kWhite, 0.6), 4));
      Chevron(s, 92, kWhite, line);
      Chevron(s, 70, Hex(0xFFD23F), line);
      StarIcon(s, 80, 118, 10, Hex(0xFFD23F), line, 2.5);
      break;
    }
    case 6: {  // HERO: blue shield with wings and an anchor
      Color c = Hex(0x3A86FF), line = Hex(0x0F2F75);
      Wings(s, Hex(0xBFE0FF), line, -4, 1);
      s.Draw(BadgeShield(0.92), Outlined(Url(Metal(s, c)), line, 6));
      s.Draw(BadgeShield(0.76), Line(Alpha(kWhite, 0.6), 4));
      Anchor(s, 80, 88, Hex(0xFFD23F), line);
      break;
    }
    case 7: {  // MASTER: purple octagon on rays, trident, a gem
      Color c = Hex(0x8338EC), line = Hex(0x34106B);
      Rays(s, Hex(0xC9A7FF), 16, 50, 80, 0.85);
      s.Poly(RegularPolygon(80, 84, 62, 8, 22.5), Outlined(Url(Metal(s, c, 20, 148)), line, 6));
      s.Poly(RegularPolygon(80, 84, 50, 8, 22.5), Line(Alpha(kWhite, 0.5), 4));
      Trident(s, 80, 90, Hex(0xE5ECF5), line);
      Gem(s, 80, 24, 12, Hex(0x3AD6FF));
      break;
    }
    case 8: {  // GRAND_MASTER: magenta, rays, wings, crown, golden trident
      Color c = Hex(0xC2187A), line = Hex(0x560A35);
      Rays(s, Hex(0xFF9BD2), 16, 50, 80, 0.8);
      Wings(s, Hex(0xFFB8DE), line, 4, 1);
      s.Poly(RegularPolygon(80, 90, 54, 8, 22.5), Outlined(Url(Metal(s, c, 30, 148)), line, 6));
      s.Poly(RegularPolygon(80, 90, 43, 8, 22.5), Line(Alpha(kWhite, 0.5), 4));
      Trident(s, 80, 96, Hex(0xFFD23F), line);
      Crown(s, 80, 38, 48, Hex(0xFFC93C), Hex(0x8A5A00), 3);
      break;
    }
    case 9: {  // CHALLENGER: ring of flames, a star with a ruby
      Color c = Hex(0xFF5400), line = Hex(0x7A1E00);
      for (int i = 0; i < 12; ++i) {
        // Each flame stands on a base 0.26 radians, about 14.9 degrees, to either side. With
        // twelve flames a half step is 15 degrees, so the bases almost touch and form a closed
        // ring. The tip is set off to one side, which makes them appear to swirl.
        double a = i * 2 * kPi / 12 - kPi / 2, w = 0.26;
        Path f;
        f.M(80 + 48 * std::cos(a - w), 84 + 48 * std::sin(a - w))
            .Q(80 + 70 * std::cos(a - w * 0.6), 84 + 70 * std::sin(a - w * 0.6), 80 + 78 * std::cos(a + w * 0.4),
               84 + 78 * std::sin(a + w * 0.4))
            .Q(80 + 64 * std::cos(a + w), 84 + 64 * std::sin(a + w), 80 + 48 * std::cos(a + w),
               84 + 48 * std::sin(a + w))
            .Z();
        s.Draw(f, Outlined(i % 2 ? Hex(0xFFB703) : Hex(0xFF8A00), line, 2.5));
      }
      std::string g = s.Radial(80, 70, 70, {{0, Hex(0xFFC46B)}, {0.6, c}, {1, Darken(c, 0.25)}});
      // The disc of radius 56 covers the flames' bases, which lie on radius 48.
      s.Circle(80, 84, 56, Outlined(Url(g), line, 6));
      s.Circle(80, 84, 45, Line(Alpha(Hex(0xFFE0A0), 0.8), 4));
      StarIcon(s, 80, 88, 34, Hex(0xFFF1B5), line, 3.5);
      Gem(s, 80, 88, 11, Hex(0xFF2E63));
      break;
    }
    case 10: {  // CHAMPION: rays, laurel, crimson shield with gold rim, crown, trophy
      Color c = Hex(0xD62839), gold = Hex(0xFFC93C);
      Rays(s, Hex(0xFFE27A), 20, 52, 80, 0.9);
      Laurel(s, Hex(0x7BD35A), Hex(0x2F6B1F));
      // The gold shield is larger than the crimson one drawn over it, and the difference between
      // 0.86 and 0.72 is what shows as the gold rim.
      s.Draw(BadgeShield(0.86, 92), Outlined(Url(Metal(s, gold, 30, 150)), Hex(0x8A5A00), 6));
      s.Draw(BadgeShield(0.72, 92), Fill(Url(Metal(s, c, 40, 140))));
      Path cup;
      cup.M(64, 74).L(96, 74).C(96, 94, 90, 104, 80, 104).C(70, 104, 64, 94, 64, 74).Z();
      s.Rect(72, 112, 16, 6, 2, Outlined(gold, Hex(0x8A5A00), 2.5));
      s.Rect(77, 103, 6, 10, 1, Fill(gold));
      s.Draw(cup, Outlined(gold, Hex(0x8A5A00), 3));
      Crown(s, 80, 44, 56, gold, Hex(0x8A5A00), 3);
      break;
    }
    case 11: {  // ULTIMATE_CHAMPION: great wings, diamond shield, crown of gems
      Color c = Hex(0x4CC9F0), gold = Hex(0xFFC93C);
      Rays(s, Hex(0xFFF3B0), 24, 46, 80, 0.95);
      Wings(s, Hex(0xFFFFFF), Hex(0x8A5A00), 2, 1.05);
      Path diamond;
      diamond.Polygon({{80, 34}, {124, 84}, {80, 146}, {36, 84}});
      s.Draw(diamond, Outlined(Url(Metal(s, gold, 34, 146)), Hex(0x8A5A00), 6));
      Path inner;
      inner.Polygon({{80, 46}, {114, 85}, {80, 133}, {46, 85}});
      s.Draw(inner, Fill(Url(Metal(s, c, 46, 133))));
      Gem(s, 80, 88, 24, Hex(0xE8FBFF));
      Crown(s, 80, 40, 60, gold, Hex(0x8A5A00), 3);
      break;
    }
    case 12: {  // LEGEND: rainbow rays, cosmic star badge, wings, crown, sparkles
      Color gold = Hex(0xFFC93C);
      const Color rainbow[] = {Hex(0xFF4D6D), Hex(0xFF9F1C), Hex(0xFFD23F), Hex(0x5BD66F),
                               Hex(0x3AD6FF), Hex(0x4A6CFF), Hex(0xB15CFF)};
      // The 28 rays go through the seven colours four times, so the cycle closes without two equal
      // neighbours.
      for (int i = 0; i < 28; ++i) {
        double a = i * 2 * kPi / 28 - kPi / 2, w = kPi / 28 * 0.5;
        s.Poly({{80 + 46 * std::cos(a - w), 84 + 46 * std::sin(a - w)},
                {80 + 80 * std::cos(a), 84 + 80 * std::sin(a)},
                {80 + 46 * std::cos(a + w), 84 + 46 * std::sin(a + w)}},
               Fill(Alpha(rainbow[i % 7], 0.9)));
      }
      Wings(s, Hex(0xFFE27A), Hex(0x8A5A00), 4, 1.05);
      std::vector<Stop> rim;
      // Spreads the colours evenly over the gradient: offsets 0, 1/6, 2/6 and so on, with the
      // seventh at exactly 1.
      for (int i = 0; i < 7; ++i) rim.push_back({i / 6.0, rainbow[i]});
      std::string rimG = s.Linear(30, 30, 130, 140, rim);
      s.Poly(StarPoints(80, 92, 60, 38, 8, -90), Outlined(Url(rimG), Hex(0x2A0A5E), 5));
      std::string space = s.Radial(80, 86, 42, {{0, Hex(0x6A3CFF)}, {1, Hex(0x1B0A4A)}});
      s.Circle(80, 92, 34, Outlined(Url(space), gold, 4));
      for (Pt k : {Pt{66, 80}, Pt{96, 104}, Pt{92, 76}, Pt{68, 106}})
        s.Poly(StarPoints(k.x, k.y, 4, 1.2, 4, 0), Fill(kWhite));
      StarIcon(s, 80, 93, 20, gold, Hex(0x8A5A00), 2.5);
      Crown(s, 80, 42, 62, gold, Hex(0x8A5A00), 3);
      for (Pt k : {Pt{20, 20}, Pt{142, 30}, Pt{146, 128}, Pt{16, 124}})
        s.Poly(StarPoints(k.x, k.y, 9, 2.4, 4, 0), Fill(kWhite));
      break;
    }
  }
}

void MakeTiers() {
  // Digit 0 asks for the emblem version. The tier name becomes the sprite name as it stands, so it
  // has to be usable as a file name.
  for (int t = 0; t < 13; ++t) {
    Svg s;
    TierBadge(s, t, 0);
    AddUi("tiers", kTierNames[t], s, 160, 160);
  }
  // Only the first five tiers draw a digit, so only they get step pictures: nine each, 45 in all,
  // from WOOD1 to GOLD9.
  for (int t = 0; t < 5; ++t) {
    for (int level = 1; level <= 9; ++level) {
      Svg s;
      TierBadge(s, t, level);
      AddUi("steps", std::string(kTierNames[t]) + std::to_string(level), s, 160, 160);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Output

const std::set<std::string> kUiGroups = {"ui", "icons", "tiers", "steps", "panels", "buttons"};

// Returns true when the file already holds this text or the stream reports no error after writing.
// An unchanged file is not opened for writing, so its modification time stays. Binary mode makes
// the comparison exact, without newline translation.
bool WriteIfChanged(const fs::path& path, const std::string& text) {
  {
    // The inner block closes this reader before the same path is opened for truncation below.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return true;
    }
  }
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Reads a numeric attribute of the root <svg> element ("120", "120px"); 0 when absent.
double RootAttribute(const std::string& svg, const std::string& attr) {
  size_t root = svg.find("<svg");
  if (root == std::string::npos) return 0;
  // The search is limited to the text up to the first '>', so a width on a shape inside the
  // drawing is not taken for the picture's own.
  size_t end = svg.find('>', root);
  std::string tag = svg.substr(root, end == std::string::npos ? std::string::npos : end - root);
  for (size_t pos = tag.find(attr + "=\""); pos != std::string::npos; pos = tag.find(attr + "=\"", pos + 1)) {
    // The name must follow white space. Otherwise a search for width would also match the end of
    // stroke-width; such a hit is skipped and the search goes on.
    if (pos > 0 && !std::isspace(static_cast<unsigned char>(tag[pos - 1]))) continue;
    try {
      // std::stod reads the leading number and ignores what follows, so "120px" gives 120. Text
      // without a number makes it throw, which is reported as 0, the same as a missing attribute.
      return std::stod(tag.substr(pos + attr.size() + 2));
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

// Hand-drawn sources override or extend the generated sprites.
bool AddHandDrawn(const fs::path& dir) {
  // The folder is optional, so an empty path or a folder that does not exist counts as success
  // with nothing to add.
  if (dir.empty() || !fs::is_directory(dir)) return true;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
  // Directory iteration has no defined order. Sorting keeps the order of the sprites, and with it
  // the text of the list and the manifest, the same between runs.
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const fs::path& f : files) {
    fs::path rel = fs::relative(f, dir);
    // The folder below the art folder is the group and the file name without its extension is the
    // sprite name: icons/heart.svg becomes group "icons" and name "heart". A file lying directly
    // in the art folder has no group and is refused below.
    std::string group = rel.parent_path().generic_string(), name = rel.stem().string();
    std::ifstream in(f, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    int w = static_cast<int>(std::lround(RootAttribute(text.str(), "width")));
    int h = static_cast<int>(std::lround(RootAttribute(text.str(), "height")));
    // A file that cannot be used is reported and skipped, and the loop continues, so one run names
    // all the bad files. The false result makes main end with an error.
    if (group.empty() || w <= 0 || h <= 0) {
      std::cerr << "artgen: " << f << " needs a group folder and width and height attributes\n";
      ok = false;
      continue;
    }
    double ppu = RootAttribute(text.str(), "data-pixels-per-unit");
    // A missing attribute reads as 0 and falls back to the group's default. With 100 pixels per
    // unit, a world picture 200 pixels wide is 2 units wide.
    if (ppu <= 0) ppu = kUiGroups.count(group) ? 1 : 100;
    auto same = [&](const Sprite& s) { return s.group == group && s.name == name; };
    // The generated sprite of the same name is removed first, so names stay unique. The
    // replacement goes to the end of the list, and its extra fields are empty: a border, pivot or
    // offset of the generated sprite is not carried over.
    g_sprites.erase(std::remove_if(g_sprites.begin(), g_sprites.end(), same), g_sprites.end());
    g_sprites.push_back({group, name, w, h, ppu, text.str(), ""});
  }
  return ok;
}

std::string JsonColor(Color c) {
  return "[" + Num(c.r, 4) + ", " + Num(c.g, 4) + ", " + Num(c.b, 4) + ", " + Num(c.a, 4) + "]";
}

// Writes the JSON by hand in two lists: the sprites in their current order, and the characters
// with the names of their parts. Names are inserted without escaping, so they must not contain
// quotes or backslashes.
std::string Manifest(const std::vector<Creature>& cs) {
  std::string m = "{\n";
  m += "  \"about\": \"Sprite sizes in pixels; world size = pixels / pixelsPerUnit. World sprites use world units, "
       "UI sprites (groups ui, icons, tiers, steps) canvas units of the 720 x 1280 canvas. pivot is normalised "
       "from the bottom-left; offset is where a character part's centre sits from the ball's centre, in world units. "
       "border is the nine-slice margin in pixels (left, bottom, right, top).\",\n";
  m += "  \"sprites\": [\n";
  for (size_t i = 0; i < g_sprites.size(); ++i) {
    const Sprite& s = g_sprites[i];
    // The characters group holds both kinds: parts at 200 pixels per unit belong to the world,
    // portraits and slot cards at 1 to the UI. The group alone cannot tell them apart, so the
    // pixels per unit decide.
    m += "    {\"name\": \"" + s.group + "/" + s.name + "\", \"width\": " + std::to_string(s.width) +
         ", \"height\": " + std::to_string(s.height) + ", \"pixelsPerUnit\": " + Num(s.ppu, 3) + ", \"space\": \"" +
         (kUiGroups.count(s.group) || (s.group == "characters" && s.ppu == 1) ? "ui" : "world") + "\"";
    if (!s.extra.empty()) m += ", " + s.extra;
    // JSON allows no comma after the last element, so the last sprite closes without one. The
    // characters below are handled the same way.
    m += i + 1 < g_sprites.size() ? "},\n" : "}\n";
  }
  m += "  ],\n  \"characters\": [\n";
  for (size_t id = 0; id < cs.size(); ++id) {
    // Builds the same prefix as MakeCharacters. The part names that follow are not checked against
    // the sprite list, so both places must be changed together.
    std::string p = "characters/" + std::to_string(id) + "_";
    m += "    {\"id\": " + std::to_string(id) + ", \"name\": \"" + cs[id].name +
         "\", \"personalColor\": " + JsonColor(cs[id].color) + ", \"body\": \"" + p + "body\", \"leftArm\": \"" + p +
         "leftArm\", \"rightArm\": \"" + p + "rightArm\", \"leftLeg\": \"" + p + "leftLeg\", \"rightLeg\": \"" + p +
         "rightLeg\", \"loading\": \"" + p + "loading\"}" + (id + 1 < cs.size() ? ",\n" : "\n");
  }
  m += "  ]\n}\n";
  return m;
}

}  // namespace

// Draws everything in memory first and writes the files afterwards. The exit code is 2 for wrong
// arguments, 1 when a hand-drawn file was refused or a write failed, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: artgen <svg-out-dir> <manifest.json> [hand-drawn-art-dir]\n";
    return 2;
  }
  const fs::path outDir = argv[1], manifest = argv[2];
  // Without the third argument the path stays empty, which AddHandDrawn accepts as nothing to add.
  const fs::path handDir = argc == 4 ? fs::path(argv[3]) : fs::path();

  // The same list goes to the drawing step and to the manifest, so ids and names agree in both.
  std::vector<Creature> creatures = Creatures();
  MakeBalls();
  MakeCharacters(creatures);
  MakeObstacles();
  MakeCapsules();
  MakeCourse();
  MakeUi();
  MakeIcons();
  MakeTiers();
  // Has to run after all the generators: it replaces sprites already in the list, and one
  // generated later would appear beside its replacement. It also has to come before the writing
  // below.
  bool ok = AddHandDrawn(handDir);

  std::string list;
  for (const Sprite& s : g_sprites) {
    // The call stands to the left of the &&, so the file is written even after an earlier failure;
    // the other way round, the first error would stop all later writes.
    ok = WriteIfChanged(outDir / s.group / (s.name + ".svg"), s.svg) && ok;
    list += s.group + "/" + s.name + "\n";
  }
  ok = WriteIfChanged(outDir / "list.txt", list) && ok;
  // Written even when something failed before, so the manifest describes the sprites in the list;
  // the failure still shows in the exit code.
  ok = WriteIfChanged(manifest, Manifest(creatures)) && ok;
  if (!ok) {
    std::cerr << "artgen: failed\n";
    return 1;
  }
  std::cout << "artgen: " << g_sprites.size() << " sprites\n";
  return 0;
}
