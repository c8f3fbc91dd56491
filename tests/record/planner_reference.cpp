// The screen planner as it was first written, walking every choice on every change: kept
// here as the reference the fast planner in src/record must agree with, byte for byte.
#include "planner_reference.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vk::test {

using record::Cells;
using record::cells;
using record::columns;
using record::rows;

namespace {

constexpr int unreachable = 1 << 28;
constexpr int longest_run = 256;  // a one-byte count of 00 stands for 256
// Record sizes in bytes.
constexpr int text_run_head = 4, horizontal_run_size = 5, vertical_run_size = 5;
constexpr int rectangle_size = 6, block_move_size = 7;

// One plane of the screen: the byte each cell is to hold, and whether it must be written.
struct Plane {
    int parity = 0;  // 0 characters, 1 attributes
    std::array<std::uint8_t, cells> target{};
    std::array<bool, cells> need{};
};

struct Run {
    bool text = true;  // a text run; else a horizontal run of target[start]
    int start = 0, length = 0;
};

struct Rect {
    int column, row, width, height;
    std::uint8_t byte;
};

struct PlaneCover {
    int cost = 0;
    std::vector<Rect> rects;
    std::vector<Run> runs;
};

int text_cost(int length) {
    int records = (length + longest_run - 1) / longest_run;
    return records * text_run_head + length;
}

// The cheapest cover of the needed cells by text runs and horizontal runs along the
// screen's linear order (a run goes on into the next row). A text run may write cells that
// need nothing (with the byte they hold already) when that is cheaper than a new record.
//
// Only a window of the screen is walked: a run that helps starts at most 255 cells before
// the first needed cell (a horizontal run reaching it), and after the last needed cell
// only horizontal runs that started before it can land (at most 256 cells on); outside the
// window the walk would only skip, so the cover it finds is the same as a walk of the
// whole screen would find.
int plan_runs(const Plane& p, std::vector<Run>* runs, int* walk_cost = nullptr) {
    enum How : std::uint8_t { none, skip, end_text, horizontal, start_text, continue_text };
    const auto first_need = std::find(p.need.begin(), p.need.end(), true);
    if (first_need == p.need.end()) {
        if (walk_cost) *walk_cost = 0;
        return 0;  // nothing to cover
    }
    const int first = static_cast<int>(first_need - p.need.begin());
    const int last = cells - 1 - static_cast<int>(std::find(p.need.rbegin(), p.need.rend(), true) - p.need.rbegin());
    const int begin = std::max(0, first - (longest_run - 1));
    const int end = std::min(cells, last + longest_run + 1);  // the walk's last position
    std::array<int, cells + 1> out_cost, in_cost;  // after cell i-1: outside / inside a text run
    std::array<How, cells + 1> out_how, in_how;
    std::array<std::int16_t, cells + 1> out_length;
    std::array<std::int16_t, cells> same;  // equal targets from cell i on, at most 256
    const int same_from = std::min(cells - 1, end + longest_run);
    same[same_from] = 1;
    for (int i = same_from - 1; i >= begin; --i) {
        same[i] = p.target[i] == p.target[i + 1]
                      ? static_cast<std::int16_t>(std::min(same[i + 1] + 1, longest_run))
                      : std::int16_t{1};
    }
    std::fill(out_cost.begin() + begin, out_cost.end(), unreachable);
    std::fill(in_cost.begin() + begin, in_cost.end(), unreachable);
    std::fill(out_how.begin() + begin, out_how.end(), none);
    std::fill(in_how.begin() + begin, in_how.end(), none);
    out_cost[begin] = 0;
    auto relax = [](int& cost, How& how, int value, How by) {
        if (value < cost) {
            cost = value;
            how = by;
        }
    };
    for (int i = begin; i <= end; ++i) {
        relax(out_cost[i], out_how[i], in_cost[i], end_text);
        if (i == end) break;
        if (out_cost[i] < unreachable) {
            if (!p.need[i]) relax(out_cost[i + 1], out_how[i + 1], out_cost[i], skip);
            relax(in_cost[i + 1], in_how[i + 1], out_cost[i] + text_run_head + 1, start_text);
            int l = same[i];
            if (out_cost[i] + horizontal_run_size < out_cost[i + l]) {
                out_cost[i + l] = out_cost[i] + horizontal_run_size;
                out_how[i + l] = horizontal;
                out_length[i + l] = static_cast<std::int16_t>(l);
            }
        }
        if (in_cost[i] < unreachable) {
            relax(in_cost[i + 1], in_how[i + 1], in_cost[i] + 1, continue_text);
        }
    }
    if (runs) {
        bool inside = false;
        int text_end = 0;
        for (int i = end; i > begin;) {
            if (!inside) {
                switch (out_how[i]) {
                    case skip:
                        --i;
                        break;
                    case end_text:
                        inside = true, text_end = i;
                        break;
                    case horizontal:
                        runs->push_back({false, i - out_length[i], out_length[i]});
                        i -= out_length[i];
                        break;
                    default:
                        i = 0;
                        break;  // unreachable: nothing left to cover
                }
            } else {
                if (in_how[i] == start_text) {
                    runs->push_back({true, i - 1, text_end - (i - 1)});
                    inside = false;
                }
                --i;
            }
        }
        std::reverse(runs->begin(), runs->end());
    }
    // Text runs longer than 256 cells take one record head more per 256.
    int cost = out_cost[end];
    if (walk_cost) *walk_cost = cost;
    if (runs) {
        cost = 0;
        for (const Run& r : *runs) cost += r.text ? text_cost(r.length) : horizontal_run_size;
    }
    return cost;
}

bool uniform(const Plane& p, int column, int row, int width, std::uint8_t byte) {
    for (int c = column; c < column + width; ++c) {
        if (p.target[row * columns + c] != byte) return false;
    }
    return true;
}

// Rectangles (one column wide: vertical runs) of one byte over several rows, taken where
// they make the whole cover cheaper; then the runs.
PlaneCover plan_plane(const Plane& plane) {
    PlaneCover cover;
    Plane work = plane;
    int rect_costs = 0;
    // The runs alone, kept for when no rectangle is taken.
    std::vector<Run> runs_alone;
    int best = 0;
    const int runs_alone_cost = plan_runs(work, &runs_alone, &best);
    std::array<bool, cells> tried{};
    for (int i = 0; i < cells; ++i) {
        if (!work.need[i] || tried[i]) continue;
        const std::uint8_t byte = plane.target[i];
        const int column = i % columns, row = i / columns;
        // Widest first, then tallest first.
        int width = 1;
        while (column + width < columns && plane.target[i + width] == byte) ++width;
        int height = 1;
        while (row + height < rows && uniform(plane, column, row + height, width, byte)) ++height;
        int tall = 1;
        while (row + tall < rows && plane.target[i + tall * columns] == byte) ++tall;
        int narrow = 1;
        while (column + narrow < columns) {
            bool ok = true;
            for (int r = row; r < row + tall && ok; ++r) {
                ok = plane.target[r * columns + column + narrow] == byte;
            }
            if (!ok) break;
            ++narrow;
        }
        for (int r = row; r < row + height; ++r) {
            for (int c = column; c < column + width; ++c) tried[r * columns + c] = true;
        }
        for (const Rect& rect :
             {Rect{column, row, width, height, byte}, Rect{column, row, narrow, tall, byte}}) {
            if (rect.height < 2 || rect.width * rect.height < 4) continue;
            Plane trial = work;
            for (int r = rect.row; r < rect.row + rect.height; ++r) {
                for (int c = rect.column; c < rect.column + rect.width; ++c) {
                    trial.need[r * columns + c] = false;
                }
            }
            int own = rect.width == 1 ? vertical_run_size : rectangle_size;
            int cost = rect_costs + own + plan_runs(trial, nullptr);
            if (cost < best) {
                best = cost;
                rect_costs += own;
                work = trial;
                cover.rects.push_back(rect);
            }
        }
    }
    if (cover.rects.empty()) {
        cover.cost = runs_alone_cost;
        cover.runs = std::move(runs_alone);
    } else {
        cover.cost = rect_costs + plan_runs(work, &cover.runs);
    }
    return cover;
}

Plane plane_of(const Cells& from, const Cells& to, int parity, bool whole,
               const std::vector<bool>* skip) {
    Plane p;
    p.parity = parity;
    for (int i = 0; i < cells; ++i) {
        std::size_t at = static_cast<std::size_t>(2 * i + parity);
        p.target[i] = to[at];
        p.need[i] = (whole || from[at] != to[at]) && !(parity == 0 && skip && (*skip)[i]);
    }
    return p;
}

// Both planes of a change and their covers: what the change costs, and what is written
// once no block move makes it cheaper.
struct Planned {
    std::array<Plane, 2> planes;
    std::array<PlaneCover, 2> covers;
    int cost = 0;
};

Planned plan_change(const Cells& from, const Cells& to, bool whole, const std::vector<bool>* skip) {
    Planned p;
    for (int parity : {0, 1}) {
        p.planes[parity] = plane_of(from, to, parity, whole, skip);
        p.covers[parity] = plan_plane(p.planes[parity]);
        p.cost += p.covers[parity].cost;
    }
    return p;
}

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void emit_plane(std::vector<std::uint8_t>& out, const Plane& plane, const PlaneCover& cover) {
    auto offset = [&](int cell) { return cell * 2 + plane.parity; };
    for (const Rect& r : cover.rects) {
        int cell = r.row * columns + r.column;
        if (r.width == 1) {
            out.push_back(op::vertical_run);
            put16(out, offset(cell));
            out.push_back(static_cast<std::uint8_t>(r.height));
        } else {
            out.push_back(op::rectangle);
            put16(out, offset(cell));
            out.push_back(static_cast<std::uint8_t>(r.width));
            out.push_back(static_cast<std::uint8_t>(r.height));
        }
        out.push_back(r.byte);
    }
    for (const Run& run : cover.runs) {
        if (!run.text) {
            out.push_back(op::horizontal_run);
            put16(out, offset(run.start));
            out.push_back(static_cast<std::uint8_t>(run.length & 0xFF));  // 256 as 00
            out.push_back(plane.target[run.start]);
            continue;
        }
        for (int start = run.start; start < run.start + run.length; start += longest_run) {
            int n = std::min(longest_run, run.start + run.length - start);
            out.push_back(op::text_run);
            put16(out, offset(start));
            out.push_back(static_cast<std::uint8_t>(n & 0xFF));
            for (int c = start; c < start + n; ++c) out.push_back(plane.target[c]);
        }
    }
}

int equal_bytes(const Cells& a, int row_a, const Cells& b, int row_b) {
    int n = 0;
    for (int i = 0; i < row_bytes; ++i) n += a[row_a * row_bytes + i] == b[row_b * row_bytes + i];
    return n;
}

struct Move {
    int dest = 0, source = 0, count = 0;  // byte offsets and length
    int gain = 0;                         // bytes that match after the move and not before
};

// Bytes of the cell that two screens hold alike.
int equal_cell(const Cells& a, int cell_a, const Cells& b, int cell_b) {
    return (a[2 * cell_a] == b[2 * cell_b]) + (a[2 * cell_a + 1] == b[2 * cell_b + 1]);
}

// The largest gain of a run of rows moved by the same distance (a scroll), or of cells of
// one row moved along it (text inserted or deleted in a line).
Move best_move(const Cells& from, const Cells& to) {
    std::array<int, rows> stay{};
    for (int r = 0; r < rows; ++r) stay[r] = equal_bytes(to, r, from, r);
    Move best;
    for (int shift = -(rows - 1); shift < rows; ++shift) {
        if (shift == 0) continue;
        int first = std::max(0, -shift), last = std::min(rows, rows - shift);  // dest rows
        int sum = 0, start = first;
        for (int r = first; r < last; ++r) {
            int gain = equal_bytes(to, r, from, r + shift) - stay[r];
            if (sum <= 0) sum = 0, start = r;
            sum += gain;
            if (sum > best.gain) {
                best = Move{start * row_bytes, (start + shift) * row_bytes,
                            (r - start + 1) * row_bytes, sum};
            }
        }
    }
    constexpr int widest_shift = 16;
    for (int r = 0; r < rows; ++r) {
        if (stay[r] == row_bytes) continue;
        for (int shift = -widest_shift; shift <= widest_shift; ++shift) {
            if (shift == 0) continue;
            int first = std::max(0, -shift), last = std::min(columns, columns - shift);
            int sum = 0, start = first;
            for (int c = first; c < last; ++c) {
                int cell = r * columns + c;
                int gain =
                    equal_cell(to, cell, from, cell + shift) - equal_cell(to, cell, from, cell);
                if (sum <= 0) sum = 0, start = c;
                sum += gain;
                if (sum > best.gain) {
                    int at = r * columns + start;
                    best = Move{at * 2, (at + shift) * 2, (c - start + 1) * 2, sum};
                }
            }
        }
    }
    return best;
}

}  // namespace

void reference_screen_changes(std::vector<std::uint8_t>& out, const Cells& from, const Cells& to,
                           bool whole, const std::vector<bool>* skip_characters) {
    Cells now = from;
    auto planned = std::make_unique<Planned>(plan_change(now, to, whole, skip_characters));
    if (!whole) {
        for (int moves = 0; moves < 4 && planned->cost > block_move_size; ++moves) {
            Move m = best_move(now, to);
            if (m.gain <= block_move_size) break;
            Cells moved = now;  // the record copies the source as it stood before
            std::copy_n(now.begin() + m.source, m.count, moved.begin() + m.dest);
            auto after = std::make_unique<Planned>(plan_change(moved, to, false, skip_characters));
            if (block_move_size + after->cost >= planned->cost) break;
            out.push_back(op::block_move);
            put16(out, m.dest);
            put16(out, m.source);
            put16(out, m.count);
            now = moved;
            planned = std::move(after);
        }
    }
    for (int parity : {0, 1}) emit_plane(out, planned->planes[parity], planned->covers[parity]);
}

}  // namespace vk::test
