// The p-y evaluation the lateral pile solutions call every iteration, and
// the node-to-layer assignment and soil-movement lookups they call when the
// nodes of a pile are laid out.
//
// Nodes: the pile of PILE_WORK has nodes m = 0 (head) .. N (tip), node m in
// entry NODE(m) of the node arrays. The layer walk counts nodes j = 1 .. N+1
// from the head (j = m + 1); NFIRST and NLAST hold those numbers.
//
// Evaluation: GENERATE_PY reads the deflection of every node from
// PILE_WORK::DEFL (the plane deflection in a one-plane solution, the
// resultant of the two planes in the biaxial solution) and fills ESOIL,
// PSOIL, PMOVE and CAP_P. It allocates nothing and writes no file unless a
// warning or a tabulation asks for it.
#pragma once

#include "soil/run_soil.h"
#include "soil/pile_work.h"

namespace kestra {

// Evaluates (or, with tabulation on, tabulates) the generated p-y curves of
// the pile in w, group w.group and property w.property. Returns the status:
// 0, or one of 21 to 24 and 28 to 31; a nonzero status leaves the remaining
// layers unprocessed.
int GENERATE_PY(RUN_SOIL& run, PILE_WORK& w);

// While it lasts, the p-y evaluations of the pile in w check the soil
// profile, layer table, units, pile property and depth-factor set their kept
// curves were prepared with at the first of them only, and take them as
// unchanged at the others: for a caller that changes none of them while it
// lasts (a lateral solution of one pile, whose iterations change only the
// deflections and what the evaluations themselves leave). Made on the
// thread that evaluates the pile, for a pile whose group and property stay
// those of w.
class PY_SOIL_HELD {
 public:
  PY_SOIL_HELD(RUN_SOIL& run, const PILE_WORK& w);
  ~PY_SOIL_HELD();
  PY_SOIL_HELD(const PY_SOIL_HELD&) = delete;
  PY_SOIL_HELD& operator=(const PY_SOIL_HELD&) = delete;

 private:
  RUN_SOIL& run_;
  int group_;
};

// Where the p-y evaluation of the pile in w reads and leaves the values one
// model leaves for the next (PY_CARRY), the value of pi of the soil models
// and the equivalent depth of layer k of the pile's group: in the pile
// context of w (PILE_WORK::RUNNING) when it has one, else in the store.
inline PY_CARRY& PY_CARRIED(RUN_SOIL& run, const PILE_WORK& w) {
  return w.RUNNING ? w.RUNNING->carry : static_cast<PY_CARRY&>(run.store.py);
}
inline const PY_CARRY& PY_CARRIED(const RUN_SOIL& run, const PILE_WORK& w) {
  return w.RUNNING ? w.RUNNING->carry : static_cast<const PY_CARRY&>(run.store.py);
}
inline double& PY_PI(RUN_SOIL& run, const PILE_WORK& w) { return w.RUNNING ? w.RUNNING->PI : run.store.rw.PI; }
inline double PY_PI(const RUN_SOIL& run, const PILE_WORK& w) { return w.RUNNING ? w.RUNNING->PI : run.store.rw.PI; }
inline double& PY_HEQ(RUN_SOIL& run, const PILE_WORK& w, int k) {
  return w.RUNNING ? w.RUNNING->HEQ[k] : run.store.py.HEQ[w.group][k];
}
inline double PY_HEQ(const RUN_SOIL& run, const PILE_WORK& w, int k) {
  return w.RUNNING ? w.RUNNING->HEQ[k] : run.store.py.HEQ[w.group][k];
}

// Nodes within this distance of the ground surface are at the ground line
// (and nodes within it above a layer top belong to that layer).
inline constexpr double GROUND_LINE_TOLERANCE = 1.0e-6;

// The share of the soil that node m of the pile in w carries, relative to
// the length a node of its place carries in soil (an increment, half of one
// at the head and at the tip), with the ground surface at coordinate
// ground: 0 above the ground; 1 for the head at or below the ground and for
// every node below a node in the soil; for the first node at or below the
// ground line under a node above it, the soil from the ground line down to
// half an increment below the node (to the tip at the tip): 1/2 when the
// node is at the ground line. The evaluation scales the spring, the soil
// reaction and the soil-movement force of every node by it, so that the
// head force, the difference equations and the printed reactions all count
// the soil between the ground line and the first half increment once.
double SOIL_SHARE(const PILE_WORK& w, int m, double ground);

// The pile rule: fills w.NFIRST and w.NLAST of every layer from the node
// coordinates w.X of nodes 0..w.N.
void ASSIGN_LAYER_NODES(const RUN_SOIL& run, PILE_WORK& w);

// Soil movement of the current load at every node, directions y and z,
// into w.SOIL_MOVE_Y and w.SOIL_MOVE_Z.
void SOIL_MOVEMENT_Y(const RUN_SOIL& run, PILE_WORK& w);
void SOIL_MOVEMENT_Z(const RUN_SOIL& run, PILE_WORK& w);

// The request rule: a one-node pile at coordinate x (node 1) is given to
// the layer whose bottom lies below x; a coordinate exactly at a layer
// bottom goes to the layer below, one at or below the deepest bottom to no
// layer. Fills w.NFIRST and w.NLAST.
void ASSIGN_REQUEST_NODES(const RUN_SOIL& run, PILE_WORK& w, double x);

// Lays out the one-node pile of a tabulated curve at coordinate x for group
// g: node 0 at x, node 1 one spacing further, the layer by the request rule.
void SET_ONE_NODE_PILE(const RUN_SOIL& run, PILE_WORK& w, int group, double x);

}  // namespace kestra
