#include "sim/snapshot.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// A large table of the value: where it starts, its room, and how much of it
// is in use.
struct Table {
  size_t offset;  // bytes from the start of the Simulation
  size_t room;    // bytes of the whole table
  size_t used;    // bytes of the elements in use, from the start
};

constexpr int tableCount = 5;

// The large tables of `sim`, in address order. Everything outside them is
// copied whole, so a field added to the value is in every snapshot without a
// word here. The polyhedra are copied box by box (forEachPolyhedronPart), so
// their table only leaves a gap.
void largeTables(const Simulation& sim, Table* tables) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&sim);
  auto table = [base](const auto& array, int used) {
    using Element = std::remove_reference_t<decltype(array[0])>;
    const size_t count = sizeof array / sizeof array[0];
    const size_t inUse = static_cast<size_t>(std::clamp(used, 0, static_cast<int>(count)));
    return Table{static_cast<size_t>(reinterpret_cast<const uint8_t*>(&array[0]) - base), sizeof array,
                 sizeof(Element) * inUse};
  };
  tables[0] = table(sim.boxes, sim.boxCount);
  tables[1] = table(sim.joints, sim.jointCount);
  tables[2] = table(sim.partnerPool, sim.partnerCount);
  tables[3] = table(sim.cachePool, sim.cacheCount);
  tables[4] = table(sim.polyhedra, 0);
}

// The stretches of the value outside the large tables, in address order.
template <class Visit>
void forEachStretch(const Simulation& sim, Visit visit) {
  Table tables[tableCount];
  largeTables(sim, tables);
  std::sort(tables, tables + tableCount, [](const Table& a, const Table& b) { return a.offset < b.offset; });
  size_t at = 0;
  for (const Table& t : tables) {
    visit(at, t.offset - at);
    at = t.offset + t.room;
  }
  visit(at, sizeof(Simulation) - at);
}

// The used part of box i's polyhedron room: vertices, corners, faces, edges.
template <class Visit>
void forEachPolyhedronPart(const Simulation& sim, int i, Visit visit) {
  const Box& box = sim.boxes[i];
  const PolyhedronStorage& p = sim.polyhedra[i];
  if (box.storage != &p) return;  // no room of its own: nothing of it kept there
  auto part = [&visit](const auto* first, int32_t count) {
    visit(static_cast<const void*>(first), sizeof(*first) * static_cast<size_t>(std::max(count, 0)));
  };
  part(p.vertices, std::min(box.vertexCount, maxPolyVertices));
  part(p.corners, std::min(box.cornerCount, maxPolyCorners));
  part(p.faces, std::min(box.faceCount, maxPolyFaces));
  part(p.edges, std::min(box.edgeCount, maxPolyEdges));
}

}  // namespace

void takeSnapshot(const Simulation& sim, Snapshot& out) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&sim);
  std::vector<uint8_t>& bytes = out.bytes;
  bytes.clear();
  auto append = [&bytes](const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  // First the stretches outside the tables (the counts among them), then the
  // tables' parts in use, then the polyhedra: restoring reads the counts first.
  forEachStretch(sim, [&](size_t offset, size_t size) { append(base + offset, size); });
  Table tables[tableCount];
  largeTables(sim, tables);
  for (const Table& t : tables) append(base + t.offset, t.used);
  for (int i = 0; i < std::min(sim.boxCount, maxBoxes); i++)
    forEachPolyhedronPart(sim, i, [&](const void* data, size_t size) { append(data, size); });
  out.source = &sim;
  out.tickCount = sim.tickCount;
}

bool restoreSnapshot(Simulation& sim, const Snapshot& in) {
  if (in.source != &sim) return false;
  uint8_t* base = reinterpret_cast<uint8_t*>(&sim);
  const uint8_t* from = in.bytes.data();
  auto take = [&from](void* to, size_t size) {
    std::memcpy(to, from, size);
    from += size;
  };
  forEachStretch(sim, [&](size_t offset, size_t size) { take(base + offset, size); });
  Table tables[tableCount];
  largeTables(sim, tables);  // the counts are the snapshot's again
  for (const Table& t : tables) take(base + t.offset, t.used);
  for (int i = 0; i < std::min(sim.boxCount, maxBoxes); i++)
    forEachPolyhedronPart(sim, i, [&](const void* data, size_t size) { take(const_cast<void*>(data), size); });
  return true;
}
