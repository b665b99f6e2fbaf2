// The model manager's tree: 5,000 report models with two parameters each in 50 classes of five
// applications, loaded by the frame (nodes, objects, parameters, caption) against the same
// statements run alone (applications, classes of each, models of each class, parameters of each
// model), the two sides alternated in one run. Target: the frame within twice the statements.

#include "bench/BenchListes.h"
#include "reports/DataScriptRapport.h"
#include "reports/FrKvCollection.h"

namespace {

// Gives the collection frame its report family. StatementsSeules takes its model and parameter SQL
// from the same TDataScriptRap, so both timed sides draw on one source for those statements. The
// filling, the two counts and the caption check all depend on the same fixed total of 5,000
// models, so a change to one must be carried to the others.
class TFrModelesBanc : public TFrKvCollection {
public:
    using TFrKvCollection::TFrKvCollection;
    std::unique_ptr<TDataScript> GetDataScriptClass() const override {
        return std::make_unique<TDataScriptRap>();
    }
};

// 5 applications x 10 classes x 100 models give 5,000 models, and two parameters each make 10,000
// rows. MesureModeles has these totals written in; they hold only if the 50 classes inserted here
// are the only ones in catclasse, since each class found there receives 100 models. Even-numbered
// models get a content, odd ones a null. The final ANALYZE gives the planner statistics on the new
// rows.
QStringList RemplissageModeles() {
    return {QStringLiteral(
        "DELETE FROM dra_rapport; DELETE FROM rapport;"
        "DELETE FROM catclasse WHERE codeapp_id IN (SELECT id FROM catapplication); DELETE FROM "
        "catapplication;"
        "INSERT INTO catapplication (id, categorie) SELECT uuidv7(), 'Application ' || a FROM "
        "generate_series(1, 5) a;"
        "INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle)"
        " SELECT uuidv7(), a.id, a.categorie || ' classe ' || c, '' FROM catapplication a, "
        "generate_series(1, 10) c;"
        "INSERT INTO rapport (codeclass_id, cle, titre, fichier, contenu, blobdate)"
        " SELECT c.id, 'RAP' || lpad(m::text, 4, '0'), c.categorie || ' modèle ' || m, '/modeles/m' || m || "
        "'.fr3',"
        "  CASE WHEN m % 2 = 0 THEN 'contenu'::bytea END, now() FROM catclasse c, generate_series(1, 100) m;"
        "INSERT INTO listparamrap (coderap_id, param, typex, titre, valeur)"
        " SELECT r.id, p.nom, 3, p.titre, '' FROM rapport r,"
        " (VALUES ('DATEDEB', 'Période du :'), ('DATEFIN', 'Au:')) AS p(nom, titre);"
        "ANALYZE;")};
}

// The statements the frame runs, alone: answers the number of models read.
int StatementsSeules() {
    TDataScriptRap famille;
    // The four statements are created once and executed again with new parameters at each level: 1
    // for the applications, 5 for the classes, 50 for the models and 5,000 for the parameters,
    // 5,056 executions in all.
    auto apps =
        TKvPgSql::CreateRead(QStringLiteral("SELECT id, CATEGORIE FROM CATAPPLICATION ORDER BY id"), true);
    auto classes = TKvPgSql::CreateRead(
        QStringLiteral("SELECT id, CATEGORIE, FMTCLE FROM CATCLASSE WHERE codeapp_id = :app ORDER BY id"),
        true);
    auto items = TKvPgSql::CreateRead(famille.Sql().Items, true);
    auto params = TKvPgSql::CreateRead(famille.Sql().Params, true);
    int n = 0;
    size_t octets = 0;
    apps->Execute();
    for (; !apps->Eof(); apps->Next()) {
        classes->ParamByName(QStringLiteral("app"))->SetAsGuid(apps->AsUuid(QStringLiteral("id")));
        classes->Execute();
        for (; !classes->Eof(); classes->Next()) {
            items->ParamByName(QStringLiteral("class"))->SetAsGuid(classes->AsUuid(QStringLiteral("id")));
            items->Execute();
            for (; !items->Eof(); items->Next()) {
                octets += size_t(items->AsString(QStringLiteral("TITRE")).size());
                params->ParamByName(QStringLiteral("id"))->SetAsGuid(items->AsUuid(QStringLiteral("id")));
                params->Execute();
                for (; !params->Eof(); params->Next())
                    octets += size_t(params->AsString(QStringLiteral("PARAM")).size());
                ++n;
            }
        }
    }
    // The text lengths are summed so that the strings read are really used. With no text read the
    // answer is -1, which can't pass for a count of models.
    return octets > 0 ? n : -1;
}

// The frame is created and shown before the first round, so its construction stays out of both
// times.
int MesureModeles(TKvPgDataBase &) {
    TFrModelesBanc frame(nullptr);
    frame.FNoSaveLayoutForm = true;
    frame.resize(1200, 800);
    frame.CreateFrame();
    frame.show();
    Timing seules, arbre;
    int lus = 0;
    const bool ok = EnAlternance(
        6,
        [&] {
            Chronometrer(seules, [&] { lus = StatementsSeules(); });
            return lus == 5000;
        },
        [&] {
            Chronometrer(arbre, [&] { frame.Refresh(); });
            int noeuds = 0;
            // The walk is outside the timed call. It expects 5 + 50 + 5,000 = 5,055 nodes:
            // parameters are loaded but have no node of their own.
            frame.TreeData()->ForEachNode([&](TKvTreeNode *) { ++noeuds; });
            return frame.Count() == 5000 && noeuds == 5 + 50 + 5000 &&
                   frame.TreeData()->headerItem()->text(0) == QStringLiteral("5000 Rapports");
        });
    if (!ok) {
        std::printf("FAILED: the tree and the statements disagree (%d models read alone, %d in the tree)\n",
                    lus, frame.Count());
        return 1;
    }
    // The floor of 0.001 ms avoids a division by zero when a time is too small to measure.
    const double ratioCpu = arbre.cpu / std::max(seules.cpu, 1e-3);
    const double ratioMur = arbre.wall / std::max(seules.wall, 1e-3);
    std::printf("model tree, 5000 models in 50 classes (best of 6, this thread's CPU / wall):\n"
                "  statements alone  %8.1f ms CPU %8.1f ms wall\n"
                "  frame's tree      %8.1f ms CPU %8.1f ms wall\n"
                "  ratio             %8.2f CPU     %8.2f wall   (target <= 2)\n",
                seules.cpu, seules.wall, arbre.cpu, arbre.wall, ratioCpu, ratioMur);
    // Only wall time decides, because this thread's CPU leaves out the server's work. The limit is
    // inclusive: 200 ms against 100 ms passes.
    const bool atteint = ratioMur <= 2.0;
    std::printf("%s\n", atteint ? "target met" : "target NOT met");
    // Like the other benches: a missed target is a failed run, not only a line of its output.
    return atteint ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, {}, QStringLiteral("ModelesBench"), true, MesureModeles,
                        RemplissageModeles());
}
