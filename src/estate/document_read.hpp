// Reading an estate document from a file in bounded memory: the file is read in
// chunks and decoded a record at a time, so that neither the whole text nor
// the parser's index over it is ever held; memory follows the largest record
// and the decoded document.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "base/error.hpp"
#include "estate/document.hpp"
#include "json/piece_scanner.hpp"

namespace estate {

// Why a document could not be read: the file (`reading`), or its content.
struct ReadFailure {
  base::Error error;
  bool reading = false;
};

// The document in the file at `path`, decoded exactly as decodeEstate decodes
// the file's whole text, with the same errors: a text that the pieces do not
// decode (malformed, a value of the wrong type, nesting deeper than a piece
// may) is read again whole, which gives decodeEstate's answer.
std::expected<Estate, ReadFailure> readEstateFile(const std::string& path);

// The piecewise decode alone: a document from the text that `read` gives, in
// chunks of `chunk` bytes. Any error only says that the text was not decoded
// this way (its wording is not decodeEstate's); a document it gives is the one
// decodeEstate gives for the same text.
base::Result<Estate> decodeInPieces(const json::PieceScanner::ReadFn& read, size_t chunk = size_t(1)
                                                                                           << 20);

}  // namespace estate
