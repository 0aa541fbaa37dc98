// Pile-head response in cap coordinates (3D): the rigid-body transfer of the
// cap displacement to every pile head, the rotation into the pile's axes,
// the axial, torsional and biaxial lateral single-pile solutions, and the
// head forces turned back and carried to the origin; their tangent
// stiffness by central differences.
//
// Forces returned are the reactions of the piles on the cap (a pile pushed
// down pushes the cap up), so the cap is in equilibrium when
// EQ_LOAD + CAP_RESISTANCE(U) = 0 and CAP_STIFFNESS is negative definite for
// a stable foundation.
#pragma once

#include "base/kinematics.h"
#include "group/run_group.h"

namespace kestra {

// Builds, for pile i (1 .. NPILES + 1), the matrices of STORE::an:
//   B  rigid-body transfer origin -> head  (u_head = B u_cap),
//   A = B^T, forces at the head -> origin,
//   D  global -> local axes, diag(R, R), R's rows the local axes,
//   C = D^T.
// Keeps cos/sin of the pile's angles in the per-pile arrays.
void PILE_TRANSFORM(RUN_GROUP& run, int i);

// Copies the controls of the load in progress (tolerance, iteration limit,
// axial variation, pass flag, resistance factors) into the pile solution's
// work area; run before every single-pile solution.
void PILE_SOLUTION_CONTROLS(const RUN_GROUP& run, PILE_WORK& w);

// Axial head force N of pile i at the axial head displacement a, from its
// load-settlement curve (user curve LS_SET >= 1, else the generated one);
// the axial distribution along the pile is left in the working arrays. A
// displacement beyond the curve carries nothing and, with WARN_RECORDING,
// records a warning. status receives a failure of the axial solution
// (variation of axial load); N is the last value in that case.
double AXIAL_HEAD_FORCE(RUN_GROUP& run, int i, double a, int& status);

// Torque at the head of pile i at the twist t (radians), from its
// torque-rotation curve; 0 outside it (with a recorded warning).
double TORSION_HEAD_MOMENT(RUN_GROUP& run, int i, double t);

// The same on the working arrays w, counting the warnings recorded in the
// counters given (a pile context's or the store's).
double AXIAL_HEAD_FORCE_ON(RUN_GROUP& run, PILE_WORK& w, int& n_bearing, int& n_pullout, int i, double a,
                          int& status);
double TORSION_HEAD_MOMENT_ON(RUN_GROUP& run, int& n_torsion, int i, double t);

// Slopes of pile i's load-settlement curve at the axial displacement a and
// of its torque-rotation curve at the twist t, as central differences over
// da and dt of the curves alone (no axial solution, no warning; a point
// beyond a curve carries nothing, as in AXIAL_HEAD_FORCE). A step that is
// not positive gives a zero slope.
void HEAD_CURVE_SLOPES(const STORE& s, int i, double a, double da, double t, double dt, double& ka, double& kt);

// Force vector F (global axes, at the head) that pile i exerts on the cap at
// the head displacement u (global axes). Returns the status: nonzero when
// the node layout or the lateral solution failed (F is zero then). The
// evaluation runs on the run's main pile context (group/pile_context.h);
// its working arrays and transformations are left in STORE::an, and a
// printing or stiffness pass records the pile.
int PILE_HEAD_RESPONSE(RUN_GROUP& run, int i, const VEC6& u, VEC6& F);

// R = sum over the piles of A_i F_i at the cap displacement U, in pile
// order. Stops at the first pile that fails and returns its status. Outside
// the printing and stiffness passes the piles run on the pool of the run.
int CAP_RESISTANCE(RUN_GROUP& run, const VEC6& U, VEC6& R);

// Central-difference stiffness of PILE_HEAD_RESPONSE at u (global axes):
// steps 1.0E-7 (2.54E-9 in SI units) for translations, 1.0E-13 for
// rotations. The matrix is built from all twelve responses; the first
// failure among them is returned.
int PILE_HEAD_STIFFNESS(RUN_GROUP& run, int i, const VEC6& u, MAT6& K);

// K = sum over the piles of A_i K_i B_i, the stiffness of CAP_RESISTANCE,
// over every pile (on the pool outside the printing and stiffness passes).
// Returns the first failure of a pile in pile order.
int CAP_STIFFNESS(RUN_GROUP& run, const VEC6& U, MAT6& K);

// The central-difference steps of the units system, slot by slot.
void STIFFNESS_STEPS(const RUN_GROUP& run, VEC6& step);

}  // namespace kestra
