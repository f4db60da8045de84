/* A host that is not a Qt program: it loads libforestry.so with dlopen, calls the exports it is
 * told to, checks after each one that its own process locale is as it was, and ends by returning
 * from main (with or without dlclose), the way a C or MapBasic host ends.
 *
 *   forestry-c-host LIBRARY APP_DIR TEMPLATE_DIR PROJECT_DIR STEP...
 *
 * Folders end with '/'. Steps, run in order:
 *   closer=FILE   load FILE (a helper plug-in) and let it close every modal window it sees
 *   log           CreateLogFile          check    CheckDbVersion        update  UpdateDatabase
 *   writelog      WriteLogEx             makedir=NAME  MakeDir(PROJECT_DIR NAME)
 *   log=TEXT      writelog=TEXT          the same with the host's own text ("%HH" a byte)
 *   about         OpenAboutDialog        settings SettingsDialog        layers  CreateLayersDialog
 *   declaration   DeclarationDialog      usage    UsageReportDialog
 *   app=PATH      project=PATH   the folders of the later steps from here on; "%HH" in PATH
 *                 stands for the byte HH, so a test can pass names in any code page
 *   unload        dlclose the library before returning
 *   status=N      the status main returns (default 0)
 * Results are printed as "NAME=VALUE" lines. A changed locale is printed as "locale changed"
 * and makes the status 3; a failure of the host itself 2. */

#include <dlfcn.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void DialogFn(uintptr_t, const char*, const char*);
typedef void AppDialogFn(uintptr_t, const char*);
typedef const char* PathDialogFn(uintptr_t);
typedef int32_t DbCheckFn(uintptr_t, int32_t, const char*, const char*, const char*);
typedef void LogStartFn(uintptr_t, const char*, int32_t, const char*);
typedef void WriteLogExFn(const char*, int32_t, const char*);
typedef uint8_t MakeDirFn(const char*);
typedef void ArmFn(void);

static void* library;
static const char* app;
static const char* templates;
static const char* project;
static int localeChanged;

static void* need(const char* name) {
    void* fn = dlsym(library, name);
    if (fn == NULL) {
        fprintf(stderr, "no export %s\n", name);
        exit(2);
    }
    return fn;
}

struct LocaleState {
    char name[512];
    char number[32];
};

static void localeState(struct LocaleState* s) {
    const char* name = setlocale(LC_ALL, NULL);
    snprintf(s->name, sizeof s->name, "%s", name != NULL ? name : "");
    snprintf(s->number, sizeof s->number, "%.1f", 1.5);
}

/* A folder given on the command line, its "%HH" escapes made bytes. */
static const char* folderArgument(const char* text) {
    char* out = malloc(strlen(text) + 1);
    char* o = out;
    if (out == NULL) {
        exit(2);
    }
    while (*text != '\0') {
        unsigned int byte = 0;
        if (text[0] == '%' && sscanf(text + 1, "%2x", &byte) == 1 && text[1] != '\0' &&
            text[2] != '\0') {
            *o++ = (char)byte;
            text += 3;
        } else {
            *o++ = *text++;
        }
    }
    *o = '\0';
    return out; /* kept to the end of the process, as argv is */
}

static void runStep(const char* step) {
    static char path[4096];
    if (strncmp(step, "app=", 4) == 0) {
        app = folderArgument(step + 4);
    } else if (strncmp(step, "project=", 8) == 0) {
        project = folderArgument(step + 8);
    } else if (strcmp(step, "log") == 0) {
        ((LogStartFn*)need("CreateLogFile"))(0, app, 16, "Начало работы");
    } else if (strncmp(step, "log=", 4) == 0 || strncmp(step, "writelog=", 9) == 0) {
        const char* text = folderArgument(strchr(step, '=') + 1);
        if (step[0] == 'l') {
            ((LogStartFn*)need("CreateLogFile"))(0, app, 16, text);
        } else {
            ((WriteLogExFn*)need("WriteLogEx"))(app, 16, text);
        }
        free((void*)text);
    } else if (strcmp(step, "check") == 0 || strcmp(step, "update") == 0) {
        const char* name = step[0] == 'c' ? "CheckDbVersion" : "UpdateDatabase";
        snprintf(path, sizeof path, "%sforestry.db", project);
        printf("%s=%d\n", name, (int)((DbCheckFn*)need(name))(0, 16, app, templates, path));
    } else if (strcmp(step, "writelog") == 0) {
        ((WriteLogExFn*)need("WriteLogEx"))(app, 16, "Строка хоста");
    } else if (strncmp(step, "makedir=", 8) == 0) {
        snprintf(path, sizeof path, "%s%s", project, step + 8);
        printf("MakeDir=%d\n", (int)((MakeDirFn*)need("MakeDir"))(path));
    } else if (strcmp(step, "about") == 0) {
        ((AppDialogFn*)need("OpenAboutDialog"))(0, app);
    } else if (strcmp(step, "settings") == 0) {
        ((AppDialogFn*)need("SettingsDialog"))(0, app);
    } else if (strcmp(step, "layers") == 0) {
        const char* chosen = ((PathDialogFn*)need("CreateLayersDialog"))(0);
        printf("CreateLayersDialog=%s\n", chosen != NULL ? chosen : "(null)");
    } else if (strcmp(step, "declaration") == 0) {
        ((DialogFn*)need("DeclarationDialog"))(0, app, project);
    } else if (strcmp(step, "usage") == 0) {
        ((DialogFn*)need("UsageReportDialog"))(0, app, project);
    } else {
        fprintf(stderr, "unknown step %s\n", step);
        exit(2);
    }
}

int main(int argc, char** argv) {
    int status = 0;
    int unload = 0;
    int i;
    if (argc < 5) {
        fprintf(stderr, "usage: %s LIBRARY APP_DIR TEMPLATE_DIR PROJECT_DIR STEP...\n", argv[0]);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    app = argv[2];
    templates = argv[3];
    project = argv[4];
    for (i = 5; i < argc; ++i) {
        const char* step = argv[i];
        struct LocaleState before;
        struct LocaleState after;
        if (strncmp(step, "closer=", 7) == 0) {
            void* helper = dlopen(step + 7, RTLD_NOW | RTLD_LOCAL);
            ArmFn* arm = helper != NULL ? (ArmFn*)dlsym(helper, "forestry_test_arm_closer") : NULL;
            if (arm == NULL) {
                fprintf(stderr, "closer: %s\n", dlerror());
                return 2;
            }
            arm();
            continue;
        }
        if (strcmp(step, "unload") == 0) {
            unload = 1;
            continue;
        }
        if (strncmp(step, "status=", 7) == 0) {
            status = atoi(step + 7);
            continue;
        }
        localeState(&before);
        runStep(step);
        fflush(stdout);
        localeState(&after);
        if (strcmp(before.name, after.name) != 0 || strcmp(before.number, after.number) != 0) {
            printf("locale changed by %s: %s -> %s, 1.5 printed as %s\n", step, before.name,
                   after.name, after.number);
            localeChanged = 1;
        }
    }
    printf("done\n");
    fflush(stdout);
    if (unload && dlclose(library) != 0) {
        fprintf(stderr, "dlclose: %s\n", dlerror());
        return 2;
    }
    return localeChanged ? 3 : status;
}
