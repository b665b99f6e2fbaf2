#pragma once
// TKvPgBlobStream: a memory stream over one memo or blob field of a TKvPgDataSet's current
// record. Opened for reading, it holds a copy of the value as the record shows it (edit value,
// then cached value, then the result cell): a wide memo as UTF-16 code units, a memo as UTF-8,
// a blob as its bytes. Opened for writing during an edit, its whole content becomes the field's
// edit value when the stream is freed (empty: null); outside an edit, writing changes nothing.

#include "platform/dataset/DataSet.h"

#include <QtCore/QBuffer>

class TKvPgDataSet;

class TKvPgBlobStream : public QBuffer {
public:
    TKvPgBlobStream(TField *field, TBlobStreamMode mode);
    ~TKvPgBlobStream() override;

    TField *Field() const { return FField; }
    TBlobStreamMode Mode() const { return FMode; }

private:
    TField *FField;
    TKvPgDataSet *FDataSet;
    TBlobStreamMode FMode;
};
