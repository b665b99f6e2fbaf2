#include "shell/actions/OuvrirFenetreParClasse.h"

#include "framework/Formes.h"

bool OuvrirFenetreParClasse(const QString &AClassName, const TFillInfoParamsProc &AOut, bool AMulti) {
    TFormes &formes = Formes();
    for (int i = 0; i < formes.Count(); ++i) {
        TFormeItem &item = formes.Item(i);
        if (item.BaseClasses().ClassName() == AClassName) {
            item.execute({}, AOut, AMulti);
            return true;
        }
    }
    return false;
}
