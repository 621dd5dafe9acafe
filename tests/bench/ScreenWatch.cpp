/*
 * Takes a copy of the whole X root window, then polls for a window of a given process and compares
 * sampled rows of it with that copy. Pixels are read from the root, so what counts is what the
 * screen holds. The copy and its row stride link the steps: Remember fills them, and FirstPixel
 * returns nothing without them. Requests are sent in batches and their replies collected
 * afterwards, which saves a round trip per window or row.
 */
#include "tests/bench/ScreenWatch.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// A window 700 pixels high costs 88 one-row requests, at offsets 0, 8, ... 696, so a change
// confined to the seven rows between two samples goes unseen.
constexpr int kRowStep = 8;  // rows sampled: every eighth of the window's

// Owns one XCB reply, which the library allocates with malloc and leaves to the caller to free.
// Copying is deleted because two owners would free the same block; a null reply tests false.
template <typename T>
struct Reply {
  T* p = nullptr;
  explicit Reply(T* r) : p(r) {}
  ~Reply() { std::free(p); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace

struct ScreenWatch::Impl {
  xcb_connection_t* conn = nullptr;
  xcb_window_t root = 0;
  int width = 0, height = 0;
  xcb_atom_t net_wm_pid = XCB_ATOM_NONE;
  std::vector<uint8_t> before;  // the whole screen, 4 bytes a pixel
  int stride = 0;

  // Returns an empty vector when the server refuses the read, and then leaves *bytes_per_row
  // untouched. The row length is derived from the reply's size, so it includes any padding.
  std::vector<uint8_t> Grab(int x, int y, int w, int h, int* bytes_per_row) {
    auto cookie = xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), uint16_t(w),
                                uint16_t(h), ~0u);
    Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(conn, cookie, nullptr));
    if (!r) return {};
    const uint8_t* data = xcb_get_image_data(r.p);
    const int len = xcb_get_image_data_length(r.p);
    if (bytes_per_row) *bytes_per_row = h > 0 ? len / h : 0;
    return std::vector<uint8_t>(data, data + len);
  }

  // The viewable top-level windows of `pid`, largest first.
  std::vector<Rect> WindowsOf(pid_t pid) {
    std::vector<Rect> found;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr));
    if (!tree) return found;
    const xcb_window_t* kids = xcb_query_tree_children(tree.p);
    const int n = xcb_query_tree_children_length(tree.p);
    std::vector<xcb_get_window_attributes_cookie_t> attrs;
    std::vector<xcb_get_property_cookie_t> pids;
    std::vector<xcb_get_geometry_cookie_t> geoms;
    for (int i = 0; i < n; ++i) {
      attrs.push_back(xcb_get_window_attributes(conn, kids[i]));
      pids.push_back(xcb_get_property(conn, 0, kids[i], net_wm_pid, XCB_ATOM_CARDINAL, 0, 1));
      geoms.push_back(xcb_get_geometry(conn, kids[i]));
    }
    // A window may be destroyed between the tree query and these requests; its replies are then
    // null and it is skipped. All three are taken before the test so that none stays queued in the
    // connection.
    for (int i = 0; i < n; ++i) {
      Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(conn, attrs[size_t(i)], nullptr));
      Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(conn, pids[size_t(i)], nullptr));
      Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn, geoms[size_t(i)], nullptr));
      if (!a || !p || !g || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      // The request asks for one 32-bit unit, so a window without the property yields length 0 and
      // is passed over.
      if (xcb_get_property_value_length(p.p) != 4) continue;
      uint32_t owner = 0;
      std::memcpy(&owner, xcb_get_property_value(p.p), 4);
      if (pid_t(owner) != pid) continue;
      Rect r{g->x, g->y, g->width, g->height};
      // Clips to the screen, since the server rejects image reads outside it and Changed indexes
      // the copy by these coordinates. The sizes must come before x and y are clamped: x = -20
      // with w = 100 gives 80 - 0 = 80, then x = 0.
      r.w = std::min(r.x + r.w, width) - std::max(r.x, 0);
      r.h = std::min(r.y + r.h, height) - std::max(r.y, 0);
      r.x = std::max(r.x, 0);
      r.y = std::max(r.y, 0);
      if (r.w > 0 && r.h > 0) found.push_back(r);
    }
    std::sort(found.begin(), found.end(), [](const Rect& a, const Rect& b) { return a.w * a.h > b.w * b.h; });
    return found;
  }

  // Whether any sampled row of `r` differs from the remembered screen.
  bool Changed(const Rect& r) {
    std::vector<xcb_get_image_cookie_t> rows;
    for (int y = r.y; y < r.y + r.h; y += kRowStep)
      rows.push_back(xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.x), int16_t(y), uint16_t(r.w), 1,
                                   ~0u));
    bool changed = false;
    int y = r.y;
    // The loop runs on after a difference is found, because every request sent still has a reply
    // to collect. y advances even for a failed row, keeping replies and rows paired.
    for (auto cookie : rows) {
      Reply<xcb_get_image_reply_t> img(xcb_get_image_reply(conn, cookie, nullptr));
      if (img && !changed) {
        const uint8_t* data = xcb_get_image_data(img.p);
        const int len = xcb_get_image_data_length(img.p);
        const uint8_t* old = before.data() + std::size_t(y) * std::size_t(stride) + std::size_t(r.x) * 4;
        if (std::size_t(len) >= std::size_t(r.w) * 4)
          for (int x = 0; x < r.w && !changed; ++x)  // three colour bytes; the fourth is padding
            changed = std::memcmp(data + x * 4, old + x * 4, 3) != 0;
      }
      y += kRowStep;
    }
    return changed;
  }
};

ScreenWatch::ScreenWatch() : impl_(std::make_unique<Impl>()) {
  int screen_number = 0;
  impl_->conn = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(impl_->conn)) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl_->conn));
  for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
  // An early return here or above leaves root at 0, which ok() reports as false.
  if (!it.rem || it.data->root_depth != 24) return;  // 4 bytes a pixel below
  impl_->root = it.data->root;
  impl_->width = it.data->width_in_pixels;
  impl_->height = it.data->height_in_pixels;
  const char name[] = "_NET_WM_PID";
  Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(impl_->conn, xcb_intern_atom(impl_->conn, 0, sizeof name - 1, name), nullptr));
  if (atom) impl_->net_wm_pid = atom->atom;
}

ScreenWatch::~ScreenWatch() {
  if (impl_->conn) xcb_disconnect(impl_->conn);
}

bool ScreenWatch::ok() const {
  return impl_->conn && !xcb_connection_has_error(impl_->conn) && impl_->root && impl_->net_wm_pid != XCB_ATOM_NONE;
}
int ScreenWatch::width() const { return impl_->width; }
int ScreenWatch::height() const { return impl_->height; }

void ScreenWatch::Remember() {
  impl_->before = impl_->Grab(0, 0, impl_->width, impl_->height, &impl_->stride);
}

void ScreenWatch::WaitGone(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end && !impl_->WindowsOf(pid).empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::optional<ScreenWatch::Clock::time_point> ScreenWatch::FirstPixel(pid_t pid, std::chrono::milliseconds timeout) {
  // Rejects a missing or short copy before Changed points into it. After a failed first Grab the
  // stride is still 0 and the size test reads 0 < 0, so the stride test is the one that catches
  // it.
  if (impl_->before.size() < std::size_t(impl_->stride) * std::size_t(impl_->height) || impl_->stride < impl_->width * 4)
    return std::nullopt;
  // The deadline uses the steady clock, so setting the system time cannot stretch or cut the wait,
  // while the returned moment is system time.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    for (const Rect& r : impl_->WindowsOf(pid))
      if (impl_->Changed(r)) return Clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return std::nullopt;
}
