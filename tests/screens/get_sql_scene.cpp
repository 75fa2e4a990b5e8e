// The MySQL export window as it opens with the shop's saved MySQL defaults
// (it opens from the variable-data window's "SQL" button, not from the main
// menu, and a scene has no server to connect to).
#include "data_tools/get_sql.h"
#include "screens/scenes.h"
#include "shared/module1.h"

KELVORY_SCENE(get_sql) {
    Module1::default_sql_host = QStringLiteral("192.168.1.20");
    Module1::default_sql_port = QStringLiteral("3306");
    Module1::default_sql_db = QStringLiteral("press_jobs");
    Module1::default_sql_user = QStringLiteral("operator");
    Module1::default_sql_pass = QStringLiteral("example-only");
    {
        get_sql w;
        shots.shoot(QStringLiteral("get_sql"), &w);
    }
    for (QString* s : {&Module1::default_sql_host, &Module1::default_sql_port, &Module1::default_sql_db,
                       &Module1::default_sql_user, &Module1::default_sql_pass})
        s->clear();
}
