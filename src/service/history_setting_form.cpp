#include "service/history_setting_form.h"

#include "history/history_store.h"
#include "history/recorder.h"
#include "ui/widgets.h"

#include <QDialog>
#include <QLineEdit>

namespace tvx::service {

QLineEdit* AddHistoryDatabaseRow(QDialog* dialog, int y) {
  auto* label = new ui::Label(dialog);
  label->setObjectName(QStringLiteral("HistoryDatabaseLabel"));
  label->setText(QStringLiteral("Baza historii:"));
  label->move(12, y + 3);
  label->adjustSize();
  auto* field = new QLineEdit(dialog);
  field->setObjectName(QStringLiteral("HistoryDatabase"));
  field->setGeometry(130, y, 296, 21);
  field->setPlaceholderText(QStringLiteral("plik lokalny"));
  const bool fromEnvironment = !qEnvironmentVariableIsEmpty(history::HistoryVariable);
  const QString hint = fromEnvironment
                           ? QStringLiteral(" Bazę historii wskazuje zmienna środowiskowa %1: \n %2 ")
                                 .arg(QString::fromLatin1(history::HistoryVariable),
                                      history::ShownLocation(history::ConfiguredLocation()))
                           : QStringLiteral(
                                 " Wspólna baza zespołu serwisowego: postgresql://użytkownik:hasło@serwer:5432/baza \n"
                                 " Puste pole: plik historii na tym komputerze ");
  field->setToolTip(hint);
  label->setToolTip(hint);
  field->setEnabled(!fromEnvironment);
  const auto load = [field] { field->setText(history::SettingsLocation()); };
  load();
  QObject::connect(dialog, &QDialog::rejected, field, load);
  QObject::connect(dialog, &QDialog::accepted, field, [field] {
    const QString chosen = field->text().trimmed();
    if (!field->isEnabled() || chosen == history::SettingsLocation()) return;
    history::SetSettingsLocation(chosen);
    if (history::HistoryRecorder* recorder = history::HistoryRecorder::Current())
      recorder->setLocation(history::ConfiguredLocation());
  });
  return field;
}

}  // namespace tvx::service
