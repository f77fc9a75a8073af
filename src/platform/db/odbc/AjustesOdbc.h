// How the provider talks to an ODBC driver, in one place: the provider uses
// these, and so does the benchmark's bare client that measures the driver's
// own cost (bench/piso.cpp), so the two always ask for the same.
#pragma once

#include "Odbc.h"

namespace velorina::odbc {

// Rows come in blocks of this many into bound arrays: one call to the driver
// per block, not one per value.
inline constexpr SQLULEN kFilasBloque = 512;
// Sets of bound arrays a reader fills ahead on a thread of its own: enough
// that the reader, which waits on the server every few blocks, rarely waits
// on the rows' reader too.
inline constexpr int kJuegos = 3;
// A text column is bound at most this many characters wide, more than any
// field of the export files takes: one declared without a length (text,
// varchar, varchar(max)) or wider than this would otherwise cost its declared
// width in every row of every block, whatever its values hold. The rest of a
// longer value is read with SQLGetData when its block is fetched.
inline constexpr SQLULEN kCaracteresEnlazados = 64;
// Room for the text of any number the currency reads.
inline constexpr SQLLEN kBytesNumero = 64;

// Keys the psqlODBC driver understands: server-side cursors, so rows stream.
// The cache holds whole blocks of the cursor's rows.
inline constexpr const char* kPsqlFlujo = ";UseDeclareFetch=1;Fetch=4096";

// What a PostgreSQL session is told once connected (see PreparaSesion).
inline constexpr const char* kSesionPostgres[] = {
    // psqlODBC ignores the read-only access mode: the server is told instead.
    "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
    // Rows come through a declared cursor, which PostgreSQL plans for the
    // first rows unless told otherwise; every query here reads all of its rows.
    "SET cursor_tuple_fraction = 1",
    // A scan of a large table that another scan of it is already reading
    // starts where that one is (two queries of one export do so): rows that
    // the query's ORDER BY leaves tied would then come in another order from
    // one run to the next.
    "SET synchronize_seqscans = off",
};

}  // namespace velorina::odbc
