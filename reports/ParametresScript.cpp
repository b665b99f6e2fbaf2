/*
 * Writes entered parameter values into a script held as a list of lines. The text is split once,
 * each parameter then makes its own pass over the whole list, and the lines are joined again. The
 * list is edited in place, so a pass sees what earlier passes wrote. Within a pass two flags carry
 * the state from line to line: whether the assignment has been placed, and whether the line
 * belongs to an open SELECT.
 */
#include "reports/ParametresScript.h"

#include "platform/Exception.h"
#include "reports/RapportParametres.h"

#include <QtCore/QRegularExpression>

namespace {

bool ScriptValeurAvecControle(const QString &AValeur) {
    for (const QChar c : AValeur)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// The line as the key and the query markers are looked for in it.
QString ScriptLigneComparee(const QString &ALigne) {
    qsizetype i = 0;
    while (i < ALigne.size() && ALigne[i].unicode() <= ' ')
        ++i;
    return ALigne.mid(i).toUpper();
}

bool ScriptSuiteDeNom(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

void ScriptRemplacerMarques(QString &ALigne, const QString &AMarque, const QString &AValeurSql) {
    qsizetype p = 0;
    while ((p = ALigne.indexOf(AMarque, p, Qt::CaseInsensitive)) >= 0) {
        const qsizetype fin = p + AMarque.size();
        // With the marker "@@DATE", "@@DATEFIN" is skipped while "@@DATE)" or a marker ending the
        // line is replaced.
        if (fin < ALigne.size() && ScriptSuiteDeNom(ALigne[fin])) {
            // Another parameter's placeholder that begins with this name.
            p = fin;
            continue;
        }
        ALigne.replace(p, AMarque.size(), AValeurSql);
        // The search resumes after the inserted text, so a value that itself contains the marker
        // cannot be replaced endlessly.
        p += AValeurSql.size();
    }
}

} // namespace

void RemplacerParametreScript(QStringList &ALines, const QString &AName, const QString &AValeurSql,
                              const QString &AValeurTexte) {
    // Both values are checked before the list is touched, so a refusal leaves ALines unchanged. A
    // tab is a control character too and is refused.
    if (ScriptValeurAvecControle(AValeurTexte) || ScriptValeurAvecControle(AValeurSql))
        throw Exception(QStringLiteral("La valeur du paramètre %1 ne peut contenir ni retour à la ligne ni "
                                       "caractère de contrôle.")
                            .arg(AName));
    const QString cle = QStringLiteral("PARAMSQL=") + AName.toUpper();
    const QString affectation = cle + QLatin1Char('=') + AValeurTexte;
    const QString marque = QStringLiteral("@@") + AName;
    bool affecte = false;
    bool requete = false;
    for (QString &ligne : ALines) {
        const QString copie = ScriptLigneComparee(ligne);
        // "PARAMSQL=DATEFIN=" is not an assignment of DATE.
        if (!affecte && copie.startsWith(cle) &&
            (copie.size() == cle.size() || !ScriptSuiteDeNom(copie[cle.size()]))) {
            ligne = affectation;
            affecte = true;
            continue;
        }
        if (copie.startsWith(QLatin1String("SELECT ")))
            requete = true;
        if (!requete)
            continue;
        ScriptRemplacerMarques(ligne, marque, AValeurSql);
        // The test reads the copy taken before the replacement, so a ";" inside an inserted value
        // does not close the query.
        if (copie.contains(QLatin1Char(';')))
            requete = false;
    }
    if (!affecte)
        ALines.prepend(affectation);
}

QString AppliquerParametresScript(const QString &AScript, const TRapportParametres &AParams) {
    // "\r\n" comes first so that a Windows line break counts as one break, not two.
    static const QRegularExpression finDeLigne(QStringLiteral("\r\n|\r|\n"));
    QStringList lignes = AScript.split(finDeLigne);
    // A text ending with a line break has no empty line after it.
    if (!lignes.isEmpty() && lignes.back().isEmpty())
        lignes.removeLast();
    for (int i = 0; i < AParams.Count(); ++i)
        RemplacerParametreScript(lignes, AParams.Nom(i), AParams.ValeurSql(i), AParams.GetValStr(i));
    QString r;
    for (const QString &l : lignes)
        r += l + QLatin1Char('\n');
    return r;
}
