#pragma once
// What the document commands call in business areas above the framework: the record of a third
// party (third-party area) and the spreadsheet importer of a document (data-exchange area). Each
// area installs its entry when it loads (a static TInscription); a command whose entry is not
// installed says that its feature is not in this version yet.

#include "platform/Guid.h"

#include <functional>

class TFrBaseDoc;

struct TServicesDocuments {
    // Opens the record of the third party AId modally; true when the record was confirmed.
    std::function<bool(const TGUID &AId)> FicheClientEdit;
    // Shows the spreadsheet import grid of the document frame's importer, which calls the
    // frame's ImporterCsvImporterJobBegin and ImporterCsvImporterJobEnd around each run.
    std::function<void(TFrBaseDoc *AFrame)> ImporterCsv;
};

TServicesDocuments &ServicesDocuments();
