#include "record/screen_changes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace vk::record {

namespace {

constexpr int unreachable = 1 << 28;
constexpr int longest_run = 256;  // a one-byte count of 00 stands for 256
// Record sizes in bytes.
constexpr int text_run_head = 4, horizontal_run_size = 5, vertical_run_size = 5;
constexpr int rectangle_size = 6, block_move_size = 7;

// Sixteen bytes compared at once: a lane of -1 where a comparison holds.
using Lanes = signed char __attribute__((vector_size(16)));
static_assert(row_bytes % sizeof(Lanes) == 0);

Lanes lanes_at(const std::uint8_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The sum of lanes that hold at most 15 each, by a multiplication.
int lane_sum(Lanes v) {
    std::uint64_t half[2];
    std::memcpy(half, &v, sizeof half);
    return static_cast<int>(((half[0] + half[1]) * 0x0101010101010101ULL) >> 56);
}

// One plane of the screen: the byte each cell is to hold, and whether it must be written.
struct Plane {
    int parity = 0;  // 0 characters, 1 attributes
    std::array<std::uint8_t, cells> target{};
    std::array<bool, cells> need{};
};

// The first needed cell from `from` on, or `cells`.
int next_needed(const Plane& p, int from) {
    const void* at = std::memchr(p.need.data() + from, true, static_cast<std::size_t>(cells - from));
    return at ? static_cast<int>(static_cast<const bool*>(at) - p.need.data()) : cells;
}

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
//
// Where nothing is needed the walk settles: 256 cells after a needed cell no horizontal
// run from before can land any more, and a text run going on costs more than a new one,
// so each cell is skipped at the same cost and a text run would start there afresh. The
// walk fills such stretches in one go up to where the next needed cell's own byte begins
// (a horizontal run from there may cover it). After the last needed cell only skipping
// is left to choose.
// With `Path` the walk keeps how it reached each cell, to give the runs; without it only
// the cost is found (a rectangle's trial).
enum How : std::uint8_t { none, skip, end_text, horizontal, start_text, continue_text };

template <bool Path>
int walk_runs(const Plane& p, std::vector<Run>* runs, int* walk_cost) {
    const int first = next_needed(p, 0);
    if (first == cells) {
        if (walk_cost) *walk_cost = 0;
        return 0;  // nothing to cover
    }
    const auto* last_need = static_cast<const bool*>(memrchr(p.need.data(), true, cells));
    const int last = static_cast<int>(last_need - p.need.data());
    const int begin = std::max(0, first - (longest_run - 1));
    const int end = std::min(cells, last + longest_run + 1);  // the walk's last position
    std::array<int, cells + 1> out_cost, in_cost;  // after cell i-1: outside / inside a text run
    std::array<How, cells + 1> out_how, in_how;
    std::array<std::int16_t, cells + 1> out_length;
    std::array<std::int16_t, cells> same;  // equal targets from cell i on, at most 256
    int same_last = 1;
    while (last + same_last < cells && same_last < longest_run &&
           p.target[last + same_last] == p.target[last]) {
        ++same_last;
    }
    same[last] = static_cast<std::int16_t>(same_last);
    for (int i = last - 1; i >= begin; --i) {
        same[i] = p.target[i] == p.target[i + 1]
                      ? static_cast<std::int16_t>(std::min(same[i + 1] + 1, longest_run))
                      : std::int16_t{1};
    }
    // No run lands past the walk's end.
    std::fill(out_cost.begin() + begin, out_cost.begin() + end + 1, unreachable);
    std::fill(in_cost.begin() + begin, in_cost.begin() + end + 1, unreachable);
    if constexpr (Path) {
        std::fill(out_how.begin() + begin, out_how.begin() + end + 1, none);
        std::fill(in_how.begin() + begin, in_how.begin() + end + 1, none);
    }
    out_cost[begin] = 0;
    auto relax = [](int& cost, How& how, int value, How by) {
        if (value < cost) {
            cost = value;
            if constexpr (Path) how = by;
        }
    };
    int settled = begin + 1;  // where a stretch with nothing needed has settled
    int next_need = first;
    for (int i = begin; i <= last; ++i) {
        relax(out_cost[i], out_how[i], in_cost[i], end_text);
        if (p.need[i]) {
            settled = i + longest_run + 1;
        } else if (i >= settled && in_cost[i] == out_cost[i] + text_run_head + 1 &&
                   (!Path || (out_how[i] == skip && in_how[i] == start_text))) {
            if (next_need < i) next_need = next_needed(p, i);  // there is one: `last` is needed
            int until = next_need;
            while (until > i && p.target[until - 1] == p.target[next_need]) --until;
            if (until > i + 1) {
                if constexpr (Path) {
                    std::fill(out_cost.begin() + i + 1, out_cost.begin() + until + 1, out_cost[i]);
                    std::fill(out_how.begin() + i + 1, out_how.begin() + until + 1, skip);
                    std::fill(in_cost.begin() + i + 1, in_cost.begin() + until + 1, in_cost[i]);
                    std::fill(in_how.begin() + i + 1, in_how.begin() + until + 1, start_text);
                } else {  // only the cells the walk goes on from are read again
                    out_cost[until] = out_cost[i];
                    in_cost[until] = in_cost[i];
                }
                i = until - 1;
                continue;
            }
        }
        if (out_cost[i] < unreachable) {
            if (!p.need[i]) relax(out_cost[i + 1], out_how[i + 1], out_cost[i], skip);
            relax(in_cost[i + 1], in_how[i + 1], out_cost[i] + text_run_head + 1, start_text);
            int l = same[i];
            if (out_cost[i] + horizontal_run_size < out_cost[i + l]) {
                out_cost[i + l] = out_cost[i] + horizontal_run_size;
                if constexpr (Path) {
                    out_how[i + l] = horizontal;
                    out_length[i + l] = static_cast<std::int16_t>(l);
                }
            }
        }
        if (in_cost[i] < unreachable) {
            relax(in_cost[i + 1], in_how[i + 1], in_cost[i] + 1, continue_text);
        }
    }
    relax(out_cost[last + 1], out_how[last + 1], in_cost[last + 1], end_text);
    for (int i = last + 1; i < end; ++i) relax(out_cost[i + 1], out_how[i + 1], out_cost[i], skip);
    if (Path && runs) {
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

int plan_runs(const Plane& p, std::vector<Run>* runs, int* walk_cost = nullptr) {
    return runs ? walk_runs<true>(p, runs, walk_cost) : walk_runs<false>(p, nullptr, walk_cost);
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
    for (int i = next_needed(work, 0); i < cells; i = next_needed(work, i + 1)) {
        if (tried[i]) continue;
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

// The bytes of the screen a change must write: 1 where `to` differs from `from`, but for
// characters the caller writes itself.
using Wanted = std::array<std::uint8_t, screen_bytes>;

Wanted wanted_bytes(const Cells& from, const Cells& to, const std::vector<bool>* skip) {
    Wanted w;
    for (std::size_t i = 0; i < w.size(); i += sizeof(Lanes)) {
        const Lanes differ = -(lanes_at(from.data() + i) != lanes_at(to.data() + i));
        std::memcpy(w.data() + i, &differ, sizeof differ);
    }
    if (skip) {
        for (int i = 0; i < cells; ++i) {
            if ((*skip)[i]) w[2 * i] = 0;
        }
    }
    return w;
}

// The planes with anything to write: each takes a record, 5 bytes at the least.
int planes_changed(const Wanted& w) {
    Lanes any{};
    for (std::size_t i = 0; i < w.size(); i += sizeof(Lanes)) any |= lanes_at(w.data() + i);
    bool plane[2] = {false, false};
    for (std::size_t lane = 0; lane < sizeof(Lanes); ++lane) plane[lane % 2] |= any[lane] != 0;
    return plane[0] + plane[1];
}

// Needed cells unlike every cell beside them (along the screen's order, above and below):
// no record of one byte writes such a cell with another, so each costs a byte at the least.
// (Beyond the screen's edges the cells compared are arbitrary, which can only lower it.)
int lone_cells(const Wanted& w, const Cells& to) {
    constexpr std::size_t edge = row_bytes;
    std::array<std::uint8_t, screen_bytes + 2 * edge> t{};
    std::copy(to.begin(), to.end(), t.begin() + edge);
    int n = 0;
    Lanes count{};
    int counted = 0;
    for (std::size_t i = 0; i < w.size(); i += sizeof(Lanes)) {
        const std::uint8_t* at = t.data() + edge + i;
        const Lanes b = lanes_at(at);
        count += lanes_at(w.data() + i) & (b != lanes_at(at - 2)) & (b != lanes_at(at + 2)) &
                 (b != lanes_at(at - row_bytes)) & (b != lanes_at(at + row_bytes));
        if (++counted == 15) {  // a lane holds 15 before lane_sum
            n += lane_sum(count);
            count = Lanes{};
            counted = 0;
        }
    }
    return n + lane_sum(count);
}

// A bound under what a change costs however it is covered. A record of one byte (a run,
// a vertical run, a rectangle) costs 5 bytes or more and writes only cells joined to each
// other (along the screen's order or one above the other) that hold that byte; a text run
// costs a byte or more a cell. So a needed cell whose area of like cells, so joined, is k
// cells large costs at least min(k, 5) / k.
int cost_floor(const Wanted& w, const Cells& to) {
    constexpr int record_least = horizontal_run_size;
    double least = 0;
    std::array<std::int16_t, cells> parent;
    std::array<std::int16_t, cells> size, needs;  // needs: needed cells in the area
    auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    auto join = [&](int a, int b) {
        a = root(a), b = root(b);
        if (a == b) return;
        if (size[a] < size[b]) std::swap(a, b);
        parent[b] = static_cast<std::int16_t>(a);
        size[a] = static_cast<std::int16_t>(size[a] + size[b]);
        needs[a] = static_cast<std::int16_t>(needs[a] + needs[b]);
    };
    for (int parity : {0, 1}) {
        const std::uint8_t* t = to.data() + parity;
        bool any = false;
        for (int i = 0; i < cells; ++i) {
            parent[i] = static_cast<std::int16_t>(i);
            size[i] = 1;
            needs[i] = w[2 * i + parity];
            any = any || needs[i];
        }
        if (!any) continue;
        for (int i = 0; i < cells; ++i) {
            if (i + 1 < cells && t[2 * i] == t[2 * i + 2]) join(i, i + 1);
            if (i + columns < cells && t[2 * i] == t[2 * (i + columns)]) join(i, i + columns);
        }
        for (int i = 0; i < cells; ++i) {
            if (parent[i] != i || !needs[i]) continue;
            least += size[i] <= record_least ? needs[i]
                                             : double(record_least) * needs[i] / size[i];
        }
    }
    return static_cast<int>(least);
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

// Bytes alike in a row of each screen.
int equal_bytes(const Cells& a, int row_a, const Cells& b, int row_b) {
    const std::uint8_t* pa = a.data() + row_a * row_bytes;
    const std::uint8_t* pb = b.data() + row_b * row_bytes;
    Lanes alike{};  // at most 10 a lane
    for (std::size_t i = 0; i < row_bytes; i += sizeof(Lanes)) {
        alike -= lanes_at(pa + i) == lanes_at(pb + i);
    }
    return lane_sum(alike);
}

struct Move {
    int dest = 0, source = 0, count = 0;  // byte offsets and length
    int gain = 0;                         // bytes that match after the move and not before
};

// Bytes of the cell that two screens hold alike.
int equal_cell(const Cells& a, int cell_a, const Cells& b, int cell_b) {
    return (a[2 * cell_a] == b[2 * cell_b]) + (a[2 * cell_a + 1] == b[2 * cell_b + 1]);
}

constexpr int widest_shift = 16;  // cells a move along a row goes at most

// A row of the screen as it stands, for weighing moves of it along itself.
class Beside {
  public:
    Beside(const Cells& from, int row) : row_(row) {
        std::copy_n(from.begin() + row * row_bytes, row_bytes, padded_.begin() + margin);
    }
    // The bytes of the row in `to` that the row moved by `shift` cells makes right and
    // that are wrong as it stands: no stretch of that move gains more. (Past the row's
    // ends it compares with zeros, which can only raise the bound.)
    int gain_at_most(const Cells& to, int shift) const {
        const std::uint8_t* want = to.data() + row_ * row_bytes;
        const std::uint8_t* moved = padded_.data() + margin + 2 * shift;
        const std::uint8_t* stays = padded_.data() + margin;
        Lanes made{};
        for (std::size_t i = 0; i < row_bytes; i += sizeof(Lanes)) {
            const Lanes w = lanes_at(want + i);
            made -= (w == lanes_at(moved + i)) & (w != lanes_at(stays + i));
        }
        return lane_sum(made);
    }

  private:
    static constexpr int margin = 2 * widest_shift;
    int row_;
    std::array<std::uint8_t, row_bytes + 2 * margin> padded_{};
};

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
            // A row that is right already gains nothing moved: unless a run of gains goes
            // on through it, it only ends the run.
            if (sum <= 0 && stay[r] == row_bytes) {
                sum = 0;
                continue;
            }
            int gain = equal_bytes(to, r, from, r + shift) - stay[r];
            if (sum <= 0) sum = 0, start = r;
            sum += gain;
            if (sum > best.gain) {
                best = Move{start * row_bytes, (start + shift) * row_bytes,
                            (r - start + 1) * row_bytes, sum};
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        // A move along the row gains at most the bytes that differ in it.
        if (row_bytes - stay[r] <= best.gain) continue;
        const Beside beside(from, r);
        for (int shift = -widest_shift; shift <= widest_shift; ++shift) {
            if (shift == 0 || beside.gain_at_most(to, shift) <= best.gain) continue;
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

void append_screen_changes(std::vector<std::uint8_t>& out, const Cells& from, const Cells& to,
                           bool whole, const std::vector<bool>* skip_characters) {
    Cells now = from;
    // The change without a move is planned only when a move does not beat what it costs
    // at the least: after a scroll, planning the whole screen as it stands is most of the
    // work and rarely the answer.
    std::unique_ptr<Planned> planned;
    int least = 0, bounds_tried = 0;
    Wanted wanted{};
    auto costs_more_than = [&](int bytes) {
        // Each bound is dearer and closer than the one before.
        while (!planned && least <= bytes && bounds_tried < 3) {
            if (bounds_tried++ == 0) wanted = wanted_bytes(now, to, skip_characters);
            least = std::max(least, bounds_tried == 1   ? planes_changed(wanted) * horizontal_run_size
                                    : bounds_tried == 2 ? lone_cells(wanted, to)
                                                        : cost_floor(wanted, to));
        }
        if (!planned && least > bytes) return true;
        if (!planned) planned = std::make_unique<Planned>(plan_change(now, to, whole, skip_characters));
        return planned->cost > bytes;
    };
    if (!whole) {
        for (int moves = 0; moves < 4 && costs_more_than(block_move_size); ++moves) {
            Move m = best_move(now, to);
            if (m.gain <= block_move_size) break;
            Cells moved = now;  // the record copies the source as it stood before
            std::copy_n(now.begin() + m.source, m.count, moved.begin() + m.dest);
            auto after = std::make_unique<Planned>(plan_change(moved, to, false, skip_characters));
            if (!costs_more_than(block_move_size + after->cost)) break;
            out.push_back(op::block_move);
            put16(out, m.dest);
            put16(out, m.source);
            put16(out, m.count);
            now = moved;
            planned = std::move(after);
        }
    }
    if (!planned) planned = std::make_unique<Planned>(plan_change(now, to, whole, skip_characters));
    for (int parity : {0, 1}) emit_plane(out, planned->planes[parity], planned->covers[parity]);
}

}  // namespace vk::record
