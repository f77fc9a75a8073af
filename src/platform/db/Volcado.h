// A query's rows read to the end on a thread of their own into a temporary
// file, and handed back from it in order: a later query of a run is read
// while the run still waits for an earlier one. Memory stays at two buffers
// whatever the number of rows.
#pragma once

#include <memory>

#include "Proveedor.h"

namespace velorina {

// Takes a cursor just opened (on its first row, if any) and returns one that
// gives the same columns and rows. A read error of the original is raised
// where its row would have come. Without a temporary file the original is
// returned as it is.
std::unique_ptr<CursorProveedor> Vuelca(std::unique_ptr<CursorProveedor> origen);

}  // namespace velorina
