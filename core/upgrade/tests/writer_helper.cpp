// Another program writing to a project while it is upgraded, as the map host or sqlite3 do:
//   upgrade_writer_helper DB_FILE FIRST_ID STOP_FILE
// Inserts one Obj_Points row after another (ID from FIRST_ID up), each through a connection of
// its own that waits for locks as long as needed, until STOP_FILE exists. Prints
// "committed ID" for every insert SQLite reported as committed and "failed ID: reason" for the
// others.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: upgrade_writer_helper DB_FILE FIRST_ID STOP_FILE\n");
        return 2;
    }
    const char* file = argv[1];
    long long id = std::atoll(argv[2]);
    const char* stop = argv[3];
    while (::access(stop, F_OK) != 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::printf("failed %lld: %s\n", id, sqlite3_errmsg(db));
        } else {
            sqlite3_busy_timeout(db, 60000);
            const std::string sql = "INSERT INTO Obj_Points (ID, X) VALUES (" + std::to_string(id) +
                                    ", " + std::to_string(id) + ")";
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
                std::printf("committed %lld\n", id);
            } else {
                std::printf("failed %lld: %s\n", id, sqlite3_errmsg(db));
            }
        }
        sqlite3_close(db);
        std::fflush(stdout);
        ++id;
        ::usleep(2000);
    }
    return 0;
}
