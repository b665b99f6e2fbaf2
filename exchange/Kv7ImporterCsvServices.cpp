// The three places that start an import reach the engine here: the tools command, the screens
// that declare their importable fields (the article-supplier list) and the document frame.

#include "data/KvPgConnectionAccessor.h"
#include "exchange/Kv7ImporterCsv.h"
#include "exchange/Kv7ImporterCsvScript.h"
#include "framework/documents/FrBaseDocument.h"
#include "framework/documents/ServicesDocuments.h"
#include "platform/Inscription.h"
#include "shell/actions/ImporterCsvChamps.h"
#include "shell/actions/ServicesCommandes.h"

namespace {

// The frame's own importer, made at the first import and kept with the frame (its script and
// constants last as long as the frame): on the dossier connection, with the frame's built-in
// script, its runs framed by the frame's two calls.
Tkv7ImporterCsv &ImporterDuDocument(TFrBaseDoc &AFrame) {
    const QString nom = QStringLiteral("ImporterCsv");
    for (Tkv7ImporterCsv *i : AFrame.findChildren<Tkv7ImporterCsv *>(QString(), Qt::FindDirectChildrenOnly))
        if (i->property("velmorImporterDocument").toBool())
            return *i;
    auto *imp = new Tkv7ImporterCsv(&AFrame);
    imp->setProperty("velmorImporterDocument", true);
    imp->setObjectName(nom);
    imp->SetDatabase(GetFactDatabase());
    const QByteArray script = AFrame.ImporterCsvScript();
    if (!script.isEmpty()) {
        TKvPgDataBase *db = imp->Database();
        LireImporterCsv(*imp, script);
        imp->SetDatabase(db);
    }
    TFrBaseDoc *frame = &AFrame;
    imp->OnImporterJobBegin = [frame](QObject *) { frame->ImporterCsvImporterJobBegin(); };
    imp->OnImporterJobEnd = [frame](QObject *, int ASucc) { frame->ImporterCsvImporterJobEnd(ASucc); };
    return *imp;
}

const TInscription gInscription([] {
    ServicesCommandes().ImporterCsv = [](TKvPgDataBase *ADatabase) {
        Tkv7ImporterCsv imp;
        imp.SetDatabase(ADatabase);
        imp.ShowGrid(true);
    };
    ServicesCommandes().ImporterCsvChamps = [](TKvPgDataBase *ADatabase,
                                               const TDefinitionImporterCsv &AChamps) {
        Tkv7ImporterCsv imp;
        imp.SetDatabase(ADatabase);
        imp.AppliquerDefinition(AChamps);
        imp.ShowGrid(false);
    };
    ServicesDocuments().ImporterCsv = [](TFrBaseDoc *AFrame) { ImporterDuDocument(*AFrame).ShowGrid(false); };
});

} // namespace
