// The event queue of one step (see stepper.hpp).
#include "physics/stepper.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "physics/particle_system.hpp"

namespace physics {

namespace {

constexpr double NEVER = std::numeric_limits<double>::infinity();

// Paths longer than this many times the root-mean-square are searched apart
// from the contact grid's cells (in a gas at equilibrium some 0.8 % of them).
constexpr double WIDE_PATHS = 2.2;

// Rows whose path changed are found at their present midpoints too.
void grid_rows_near(const GasPaths& paths, double x, double y, double reach, std::vector<int>& rows) {
  paths.grid->for_each_within(x, y, reach, [&](int j) { rows.push_back(j); });
}

void grid_pairs(const GasPaths& paths, std::vector<std::uint64_t>& pairs) { paths.grid->pairs_within(pairs); }

// A centre beyond a wall at 0 or `hi` comes back by as much as it went
// beyond, with its velocity reversed: the path's end mirrored in the wall,
// wherever on the path the wall was met. One farther out than the box is
// wide stays at the wall. The tests are strict: a centre on a wall is left
// alone.
void reflect(double& p, double& v, double hi) {
  if (p < 0) {
    p = -p;
  } else if (p > hi) {
    p = hi - (p - hi);
  } else {
    return;
  }
  v = -v;
  if (p < 0) p = 0;
  if (p > hi) p = hi;
}

}  // namespace

const ContactFinders GRID_FINDERS{&grid_rows_near, &grid_pairs};

// The earliest event on top; ties by kind, then by what they involve, so
// that the order is the same whichever finder proposed them.
bool Stepper::later(const Event& x, const Event& y) {
  if (x.t != y.t) return y.t < x.t;
  if (x.kind != y.kind) return y.kind < x.kind;
  if (x.a != y.a) return y.a < x.a;
  return y.b < x.b;
}

void Stepper::push(const Event& e) {
  queue_.push_back(e);
  std::push_heap(queue_.begin(), queue_.end(), later);
}

Vec2 Stepper::gas_at(int i, double t) const {
  const double* g = paths_.rows + 4 * static_cast<std::ptrdiff_t>(i);
  return Vec2(g[X] - g[VX] * (dt_ - t), g[Y] - g[VY] * (dt_ - t));
}

void Stepper::run(ParticleSystem& s, double dt, bool forced, const ContactFinders& finders) {
  s_ = &s;
  finders_ = &finders;
  dt_ = dt;
  forced_ = forced;
  events_ = 0;
  queue_.clear();
  const int n = std::max(s.count, 0);
  double* g = s.entities.data();
  paths_ = GasPaths{g, n, mid_.data(), reach_.data(), s.gas_reach(), &grid_};
  if (n > 0) {
    // Free flight to the step's end; walls, contacts and their changes come
    // as events.
    mid_.resize(2 * static_cast<std::size_t>(n));
    reach_.resize(static_cast<std::size_t>(n));
    if (since_.size() != static_cast<std::size_t>(n)) {
      since_.assign(static_cast<std::size_t>(n), 0);
      version_.assign(static_cast<std::size_t>(n), 0);
      partner_.assign(static_cast<std::size_t>(n), -1);
    }
    const double half = dt / 2, width = s.max_width, height = s.max_height;
    double longest = 0;
    outside_.clear();
    for (int i = 0; i < n; ++i, g += 4) {
      g[X] += g[VX] * dt;
      g[Y] += g[VY] * dt;
      mid_[2 * i] = g[X] - g[VX] * half;
      mid_[2 * i + 1] = g[Y] - g[VY] * half;
      const double travel = std::abs(half) * std::sqrt(g[VX] * g[VX] + g[VY] * g[VY]);
      reach_[i] = travel;
      longest = std::max(longest, travel);
      // Only a path that ends beyond a wall can cross one (time_wall).
      if (g[X] < 0 || g[X] > width || g[Y] < 0 || g[Y] > height) outside_.push_back(i);
    }
    spread_ = longest;
    // A midpoint moves by about its whole path from one step to the next.
    // A new grid's cells hold the paths up to WIDE_PATHS times the
    // root-mean-square half-path (from the gas energy the last step ended
    // with): the few longer ones are searched apart, and the many others
    // meet fewer candidates in the narrower cells.
    const double base = s.gas_reach(), min_cell = base + 2 * longest;
    if (!grid_.keep(mid_.data(), n, 2, s.max_width, s.max_height, min_cell, reach_.data(), base, 2 * longest)) {
      double typical = WIDE_PATHS * (std::abs(half) * std::sqrt(2 * s.gas_kinetic_ / (s.m * n)));
      if (!(typical < longest)) typical = longest;
      grid_.build(mid_.data(), n, 2, s.max_width, s.max_height, base + 2 * typical, reach_.data(), base);
    }
    paths_ = GasPaths{s.entities.data(), n, mid_.data(), reach_.data(), s.gas_reach(), &grid_};
    finders.pairs(paths_, pairs_);
    for (const std::uint64_t pair : pairs_)
      time_pair(static_cast<int>(pair >> 32), static_cast<int>(pair & 0xffffffffu));
    for (const int i : outside_) time_wall(i);
  }
  body_version_ = 0;
  body_done_ = false;
  now_ = 0;
  start_substep(0);

  const long limit = MAX_STEP_EVENTS + EVENTS_PER_PARTICLE * static_cast<long>(n);
  while (!queue_.empty()) {
    std::pop_heap(queue_.begin(), queue_.end(), later);
    const Event e = queue_.back();
    queue_.pop_back();
    switch (e.kind) {
      case GAS_GAS:
        if (e.va == version_[e.a] && e.vb == version_[e.b]) meet_gas(e);
        break;
      case GAS_WALL:
        if (e.va == version_[e.a]) meet_gas_wall(e);
        break;
      case CHARGE_GAS:
        if (e.va == version_[e.a] && e.vb == body_version_) meet_charge(e);
        break;
      case CHARGE_WALL:
        // The straight path says end e.a reaches its wall now: where an
        // end's own path has crossed a wall by now, the ends that crossed
        // bounce at the crossing; else end e.a bounces here.
        if (e.va == body_version_) {
          const Reached at = advance_to_wall(e.t);
          if (!at.crossed && s.wall_impulse(e.a, e.b / 2, e.b % 2 == 0)) ++events_;
          start_substep(at.t);
        }
        break;
      case SUBSTEP_END:
        if (e.va == body_version_) {
          const Reached at = advance_to_wall(e.t);
          if (at.crossed) {
            start_substep(at.t);
          } else if (last_substep_) {
            body_done_ = true;
            ++body_version_;
          } else {
            start_substep(e.t);
          }
        }
        break;
    }
    now_ = e.t;
    if (events_ > limit) {
      finish();
      queue_.clear();
      throw std::runtime_error("a step met more than " + std::to_string(limit) +
                               " contacts and wall bounces: the run cannot go on");
    }
  }
  finish();
  s.record_.events = events_;
}

// Row j's present path, from its last event to the step's end: its
// midpoint and half its length.
Stepper::Segment Stepper::segment(int j) const {
  if (version_[j] == 0) return Segment{mid_[2 * j], mid_[2 * j + 1], reach_[j]};  // the first path
  const double* g = paths_.rows + 4 * static_cast<std::ptrdiff_t>(j);
  const double left = dt_ - since_[j];
  return Segment{g[X] - g[VX] * (left / 2), g[Y] - g[VY] * (left / 2),
                 std::sqrt(g[VX] * g[VX] + g[VY] * g[VY]) * (std::abs(left) / 2)};
}

// Row i's path changed at t: it is timed against every row whose present
// path may meet it (the candidates whose present paths' midpoints lie within
// a contact and the two half-paths of its own) and against the walls.
void Stepper::time_row(int i) {
  const Segment own = segment(i);
  found_.clear();
  finders_->rows_near(paths_, own.x, own.y, paths_.contact + own.half + spread_, found_);
  for (const int j : found_) {
    if (j == i) continue;
    const Segment other = segment(j);
    const double dx = other.x - own.x, dy = other.y - own.y, limit = paths_.contact + own.half + other.half;
    if (dx * dx + dy * dy >= limit * limit) continue;
    time_pair(std::min(i, j), std::max(i, j));
  }
  time_wall(i);
}

// Rows i < j on their present paths: the time they first touch while
// approaching, from the later of their last events on.
void Stepper::time_pair(int i, int j) {
  // Two paths that just met part in straight lines: they cannot meet again
  // before one of them changes (timing them anew would only read rounding).
  if (partner_[i] == j && partner_[j] == i) return;
  const double start = std::max(since_[i], since_[j]);
  const double* gi = paths_.rows + 4 * static_cast<std::ptrdiff_t>(i);
  const double* gj = paths_.rows + 4 * static_cast<std::ptrdiff_t>(j);
  const Vec2 d = gas_at(j, start) - gas_at(i, start);
  const Vec2 u(gj[VX] - gi[VX], gj[VY] - gi[VY]);
  const double tau = ParticleSystem::contact_time(d, u, s_->gas_contact_sq(), dt_ - start);
  if (tau != NEVER) push(Event{start + tau, GAS_GAS, i, j, version_[i], version_[j]});
}

// The first wall row i's present path crosses, if any: a path that ends
// beyond a wall, moving outwards, crossed it when its end was as far back.
void Stepper::time_wall(int i) {
  const double* g = paths_.rows + 4 * static_cast<std::ptrdiff_t>(i);
  double first = NEVER;
  int axis = 0;
  for (int a = 0; a < 2; ++a) {
    const double p = g[X + a], v = g[VX + a], hi = a == 0 ? s_->max_width : s_->max_height;
    double t = NEVER;
    if (p < 0 && v < 0) {
      t = dt_ - p / v;
    } else if (p > hi && v > 0) {
      t = dt_ - (p - hi) / v;
    }
    if (t < first) first = t, axis = a;
  }
  if (first != NEVER) push(Event{std::max(first, since_[i]), GAS_WALL, i, axis, version_[i], 0});
}

// Row j against the four ends in the present sub-step, each end on its
// straight path from the sub-step's start: those whose paths may meet (the
// midpoints within a contact and the two half-paths) are timed.
void Stepper::time_against_ends(int j) {
  if (body_done_) return;
  const Segment path = segment(j);
  for (int e = 0; e < 4; ++e) {
    if (may_meet_end(path, e)) time_charge(j, e);
  }
}

// Whether a path may meet end e in the present sub-step: its midpoint
// within a contact and the two half-paths of the end's.
bool Stepper::may_meet_end(const Segment& path, int e) const {
  const End& end = ends_[e];
  const double dx = path.x - end.centre.x(), dy = path.y - end.centre.y();
  const double limit = end.contact + end.travel + path.half;
  return dx * dx + dy * dy < limit * limit;
}

// Row j against end e: the time they first touch while approaching, from
// the later of the sub-step's start and the row's last event on.
void Stepper::time_charge(int j, int e) {
  const End& end = ends_[e];
  const double start = std::max(t0_, since_[j]);
  const double* g = paths_.rows + 4 * static_cast<std::ptrdiff_t>(j);
  const Vec2 d = gas_at(j, start) - (end.q + end.v * (start - t0_));
  const Vec2 u = Vec2(g[VX], g[VY]) - end.v;
  const double tau = ParticleSystem::contact_time(d, u, s_->charge_contact_sq(), t1_ - start);
  if (tau != NEVER) push(Event{start + tau, CHARGE_GAS, j, e, version_[j], body_version_});
}

// A new sub-step of the dipoles from t: the walls hold them, the sticking
// rule is applied, and the sub-step is as long as their motion allows
// (equal sub-steps over what is left of the step). Everything timed against
// the old one lapses.
void Stepper::start_substep(double t) {
  ++body_version_;
  t0_ = body_t_ = t;
  if (!(t < dt_)) {
    body_done_ = true;
    return;
  }
  ParticleSystem& s = *s_;
  s.reflect_dipoles(SUBSTEP_SLACK * std::abs(s.d_radius > 0 ? s.d_radius : s.radius));
  if (!forced_) s.apply_sticking_rule();
  const double left = dt_ - t;
  double h = left;
  const double longest = std::max(s.longest_substep(), dt_ / MAX_SUBSTEPS);
  if (longest < left) h = left / std::ceil(left / longest);
  last_substep_ = !(h < left);
  t1_ = last_substep_ ? dt_ : t + h;
  ++s.record_.substeps;
  const double span = t1_ - t, contact = std::abs(s.radius + s.d_radius);
  for (int e = 0; e < 4; ++e) {
    const ChargeEnd end = s.charge_end(e);
    ends_[e] = End{end.q, end.v, end.q + end.v * (span / 2), length(end.v) * (span / 2), contact};
  }
  push(Event{t1_, SUBSTEP_END, 0, 0, body_version_, 0});
  for (int e = 0; e < 4; ++e) {
    for (int axis = 0; axis < 2; ++axis) {
      const double q = ends_[e].q[axis], v = ends_[e].v[axis], side = axis == 0 ? s.max_width : s.max_height;
      double when = NEVER;
      int wall = 2 * axis;
      if (v < 0 && q > 0) {
        when = t + q / -v;
      } else if (v > 0 && q < side) {
        when = t + (side - q) / v;
        wall += 1;
      }
      if (when <= t1_) push(Event{when, CHARGE_WALL, e, wall, body_version_, 0});
    }
  }
  if (paths_.count <= 0) return;
  for (int e = 0; e < 4; ++e) {
    const End& end = ends_[e];
    found_.clear();
    finders_->rows_near(paths_, end.centre.x(), end.centre.y(), end.contact + end.travel + spread_, found_);
    for (const int j : found_) {
      if (may_meet_end(segment(j), e)) time_charge(j, e);
    }
  }
}

// The straight paths that time the walls leave an end's own path (it turns
// and accelerates) short of a wall or beyond it. The dipoles move on to t;
// if an end's own path has then crossed a wall, the crossing is found by
// bisection, no earlier than the last event the step has met (nothing goes
// back before it), the dipoles are left there, and the ends that cross just
// after it bounce: the walls' hold then moves a body by a rounding instead
// of by the overshoot, which would change the pair's potential energy.
// Returns the time the dipoles were left at and whether an end crossed.
Stepper::Reached Stepper::advance_to_wall(double t) {
  ParticleSystem& s = *s_;
  const std::array<Dipole, 2> start = s.dipoles;
  const double from = body_t_;
  // [end][axis · 2 + far]: beyond that wall; an end already beyond it
  // where the dipoles start from (a slack overshoot coming back) does not
  // cross it again.
  std::array<std::array<bool, 4>, 4> out{}, already{};
  const auto walls_beyond = [&](std::array<std::array<bool, 4>, 4>& flags) {
    bool any = false;
    const std::array<Vec2, 4>& ends = s.end_positions();
    for (int e = 0; e < 4; ++e) {
      const Vec2& q = ends[e];
      flags[e] = {q.x() < 0, q.x() > s.max_width, q.y() < 0, q.y() > s.max_height};
      for (int w = 0; w < 4; ++w) {
        flags[e][w] = flags[e][w] && !already[e][w];
        any = any || flags[e][w];
      }
    }
    return any;
  };
  walls_beyond(already);
  const auto beyond = [&](double at) {
    s.dipoles = start;
    if (at > from) s.move_dipoles(at - from);
    return walls_beyond(out);
  };
  double lo = std::max(from, now_), hi = t;
  if (!beyond(hi)) {
    body_t_ = t;  // the dipoles are at t
    return {t, false};
  }
  std::array<std::array<bool, 4>, 4> crossing = out;
  if (!(lo < hi)) {
    lo = hi;  // no time to go back to: the crossing ends bounce here
  } else if (!beyond(lo)) {
    for (int i = 0; i < WALL_BISECTIONS; ++i) {
      const double mid = lo + (hi - lo) / 2;
      if (!(mid > lo && mid < hi)) break;
      if (beyond(mid)) {
        hi = mid;
        crossing = out;
      } else {
        lo = mid;
      }
    }
    beyond(lo);
  } else {
    crossing = out;
  }
  bool bounced = false;
  for (int e = 0; e < 4; ++e) {
    for (int wall = 0; wall < 4; ++wall) {
      if (crossing[e][wall]) bounced = s.wall_impulse(e, wall / 2, wall % 2 == 0) || bounced;
    }
  }
  if (!bounced) {  // nothing there moves outwards: on to t, as without a crossing
    beyond(t);
    body_t_ = t;
    return {t, false};
  }
  body_t_ = lo;
  ++events_;  // a crossing met (bounded as every event is)
  return {lo, true};
}

// Row i's path was changed at t: the finders see it at its new midpoint,
// and every search reaches as far as its new half-path.
void Stepper::changed(int i, double t, int partner) {
  if (version_[i]++ == 0) touched_.push_back(i);
  since_[i] = t;
  partner_[i] = partner;
  const Segment now = segment(i);
  spread_ = std::max(spread_, now.half);
  grid_.place(i, now.x, now.y);
}

// Rows i and j touch at time t: T = λ·d, λ = ((v_j − v_i)·d)/|d|², d = p_j − p_i,
// v_j −= T, v_i += T — the elastic exchange of the normal velocity components
// of two equal masses, which keeps kinetic energy and momentum — and each
// path's end moves by its change times the time left.
void Stepper::meet_gas(const Event& e) {
  const int i = e.a, j = e.b;
  const double t = e.t;
  double* gi = s_->entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
  double* gj = s_->entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
  const Vec2 d = gas_at(j, t) - gas_at(i, t);
  const double lambda = ((gj[VX] - gi[VX]) * d.x() + (gj[VY] - gi[VY]) * d.y()) / dot(d, d);
  if (!(lambda < 0)) return;  // not approaching after all
  const double tx = lambda * d.x(), ty = lambda * d.y(), rest = dt_ - t;
  gj[VX] -= tx;
  gj[VY] -= ty;
  gi[VX] += tx;
  gi[VY] += ty;
  gj[X] -= tx * rest;
  gj[Y] -= ty * rest;
  gi[X] += tx * rest;
  gi[Y] += ty * rest;
  ++events_;
  changed(i, t, j);
  changed(j, t, i);
  time_row(i);
  time_against_ends(i);
  time_row(j);
  time_against_ends(j);
}

void Stepper::meet_gas_wall(const Event& e) {
  double* g = s_->entities.data() + 4 * static_cast<std::ptrdiff_t>(e.a);
  reflect(g[X + e.b], g[VX + e.b], e.b == 0 ? s_->max_width : s_->max_height);
  ++events_;
  changed(e.a, e.t, -1);
  time_row(e.a);
  time_against_ends(e.a);
}

// Row j touches end e at t: the dipoles move up to t, a stuck pair may break
// there, the contact's impulse changes the particle's path and the body's
// motion, and a new sub-step starts from t.
void Stepper::meet_charge(const Event& e) {
  ParticleSystem& s = *s_;
  const int j = e.a;
  const double t = e.t;
  // An end that crossed a wall on the way bounces first; the sub-step that
  // starts there times this contact again.
  const Reached reached = advance_to_wall(t);
  if (reached.crossed) {
    start_substep(reached.t);
    return;
  }
  double* g = s.entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
  const Vec2 at = gas_at(j, t);
  const Vec2 before(g[VX], g[VY]);
  Vec2 v = before;
  if (s.dipoles[0].state == DipoleState::STUCK && !forced_) s.breaks_pair(e.b, at, v);
  const bool met = s.meet_charge(e.b, at, v);
  if (met) {
    const Vec2 kick = v - before;
    g[VX] += kick.x();
    g[VY] += kick.y();
    g[X] += kick.x() * (dt_ - t);
    g[Y] += kick.y() * (dt_ - t);
    ++events_;
    changed(j, t, -1);
  }
  start_substep(t);
  if (met) time_row(j);
}

// The step's events are over: a row that rounding left beyond a wall comes
// back, the bookkeeping starts afresh for the next step, and the dipoles
// end inside the walls.
void Stepper::finish() {
  for (const int i : touched_) {
    double* g = s_->entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
    reflect(g[X], g[VX], s_->max_width);
    reflect(g[Y], g[VY], s_->max_height);
    since_[i] = 0;
    version_[i] = 0;
    partner_[i] = -1;
  }
  touched_.clear();
  s_->reflect_dipoles();
}

}  // namespace physics
