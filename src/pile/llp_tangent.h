// Linearised lateral response of a pile at the state its two-plane solution
// converged to: the head stiffness of the two bending planes from one
// factorisation of their beam-column system and one back substitution per
// head degree of freedom.
//
// The system is the one the nonlinear solution iterates on, with the same
// rigidities, axial forces and head rows, but with the tangent of the soil
// reaction in place of its secant: at a node whose deflection relative to
// the soil is the vector d (length r, direction n), the reaction E(r) d has
// the tangent  p'(r) n n^T + (p(r)/r) (I - n n^T)  (p = E r). Its
// diagonal terms belong to the planes, its cross term couples them node by
// node: the system is eliminated as one with 2x2 blocks (the
// five-band recursion of the lateral solution with the planes side by
// side), once, and solved for the four unit head displacements.
// p'(r) is read off the node's p-y curve by a difference over
// max(1e-6 r, floor), from two more walks of the p-y evaluation at the
// deflections r +- that step (floor the caller's, the size of the smallest
// head step it would perturb by). The arrays those walks overwrite and the
// carried p-y values are put back afterwards, and what they write is thrown
// away: the pile's working arrays and files read as after its solution.
#pragma once

#include "base/run_files.h"
#include "pile/run_pile.h"
#include "soil/pile_work.h"

namespace kestra {

// A 2x2 block of the coupled system of the two planes, row-major.
using LLP_BLOCK = std::array<double, 4>;
using LLP_BLOCKS = std::array<LLP_BLOCK, NODE_ARRAY + 1>;

// One plane of the linearised system: its rigidities, axial forces and
// head rows, the constant terms of its head rows for a unit head
// deflection (0) and a unit head rotation (1), and the deflections of the
// unit case last solved.
struct LLP_TANGENT_PLANE {
  LLP_PLANE plane;
  NODE_VALUES C{};                 // the constant terms C(m) of the recursion
  NODE_VALUES D{};                 // deflections of the unit case
  double top[2] = {0.0, 0.0}, head[2] = {0.0, 0.0};
};

// Scratch of the linearised solution; one per pile context, made once.
struct LLP_TANGENT_WORK {
  LLP_TANGENT_PLANE y, z;
  NODE_VALUES K_YY{}, K_ZZ{}, K_YZ{};  // tangent of the soil reaction per node
  // The factored coupled system: Y(m) = C(m) + B(m) Y(m+1) + D(m) Y(m+2)
  // for Y = (y, z), and the multiplier and -1/pivot block of every row.
  LLP_BLOCKS B{}, D{}, MULT{}, PIVOT{};
  // Deflections of the four unit cases [plane][0 deflection, 1 rotation]
  // of the head, planes y and z: the change of the solution per unit
  // change of each head variable, kept from the last tangent formed.
  NODE_VALUES UNIT_Y[2][2]{}, UNIT_Z[2][2]{};
  NODE_VALUES P_UP{}, R_UP{};      // reaction and deflection of the walk above
  NODE_VALUES P_DN{}, R_DN{};      // and of the walk below
  // What the p-y walks overwrite, kept to be put back.
  NODE_VALUES DEFL{}, DEFL_Y{}, DEFL_Z{}, ESOIL{}, PSOIL{}, PMOVE{};
  std::array<double, LAYER_TABLE + 2> PUSUM{};
  double CAP_P = 0.0;
  int PY_BEYOND_CURVES = 0;
  PY_RUNNING running;
  MESSAGE_SINK discard;            // what the walks write goes here and is dropped
};

// Lateral head stiffness of the two planes in the head variables of the
// solution, index 0 plane y, 1 plane z: head deflection y, and the
// rotation theta its head rows impose (HEAD_ROWS); V the lateral head force
// and M the head moment of a plane. V[a][b] is the force of plane a for a
// unit deflection of plane b, V_t[a][b] for a unit rotation of plane b.
struct LLP_HEAD_TANGENT {
  double V_y[2][2] = {{0.0, 0.0}, {0.0, 0.0}}, V_t[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  double M_y[2][2] = {{0.0, 0.0}, {0.0, 0.0}}, M_t[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
};

// The lateral head stiffness of pile g, whose two-plane solution has just
// converged in w (run with w.RUNNING set to the pile context's carried
// values, as the solution was). step_floor is the smallest deflection step
// of the curve differences. False when a p-y walk failed, a pivot of the
// linearised system is not positive, the tip closure is singular or a
// stiffness is not finite: the caller then takes its tangent
// another way.
bool LLP_BIAXIAL_TANGENT(RUN_PILE& run, PILE_WORK& w, LLP_TANGENT_WORK& t, int g, double step_floor,
                         LLP_HEAD_TANGENT& out);

}  // namespace kestra
