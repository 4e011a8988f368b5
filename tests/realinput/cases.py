# SPDX-License-Identifier: GPL-3.0-or-later

"""The cases: each gets a fresh application folder (App) on the shared display. Every wait polls
its condition (a window mapped and focused, a row in the register, a file written)."""

import os
import subprocess

from realinput import Failure, wait_for

EDITOR = "^Modelo 233. Edición$"

# The fields the imported file carries; every other field must stay empty.
IMPORTED = ("Codnin", "Ano", "Nombre", "nombren", "1apell", "Insc", "Mens")


def open_declarations(app):
    """"Ficheros" > "Modelo 233" by keys. The browser is a child window of the main window,
    with no X window of its own: it opens with its grid holding the focus on its current row,
    which the next keys rely on."""
    app.key("alt+f", "Return")


def run_option(app, index):
    """The browser's "Opciones" item at that position (0 = "Añadir"), reached from the grid with
    Tab and pressed with Enter."""
    app.key(*(["Tab"] * (index + 1)), "Return")


def answer_message(app, title, besides):
    """Enter on the message box with that title (a window other than `besides`)."""
    box = wait_for(f"el mensaje «{title}»",
                   lambda: [w for w in app.windows(title) if w not in besides])[-1]
    wait_for(f"el foco en el mensaje «{title}»",
             lambda: app.display.xdotool("getwindowfocus", check=False) == box)
    app.key("Return")
    app.wait_gone(box)


def record_by_keys(app):
    """Keypad "+" opens the editor; a record typed with Enter alone, with Spanish amounts (the
    keypad's decimal key types the comma) and the months; Enter after the last field reaches
    "Aceptar" and presses it; keypad Enter opens the record again; keypad "−" and "Sí" delete
    it."""
    app.start()
    open_declarations(app)
    app.key("KP_Add")
    editor = app.wait_focus(EDITOR)
    app.key("ctrl+a")
    app.type("2026")
    app.key("Return")
    for text in ["12345678Z", "Ortega", "Ruiz", "Vidal",            # the mother
                 "", "Sanz", "Gil", "Pablo",                       # the father
                 "", "Sanz", "Ortega", "Lucas", "03/04/2024", "",  # the child, its code kept
                 "100", "1.182,50", "", "60,25"]:                  # the yearly amounts
        if text:
            app.type(text)
        app.key("Return")
    for month in range(12):
        app.type("s")
        app.key("Return")
        app.type(str(100 + month))
        if month == 0:
            app.key("KP_Decimal")
            app.type("5")
        app.key("Return")
    app.type("15,5")
    app.key("Return")  # the last field: the focus goes on to "Aceptar"
    app.key("Return")  # which Enter presses
    app.wait_gone(editor)
    app.wait_rows("el registro escrito",
                  'select Codnin, Ano, Nifm, "1apellm", "2apellm", nombrem, "1apellp", "2apellp", '
                  'nombrep, "1apell", "2apell", nombren, fecnac, Insc, Mens, Come, Ene1, Ene, '
                  'Dic1, Dic, Subv from aeat2018',
                  [(1, 2026, "12345678Z", "Ortega", "Ruiz", "Vidal", "Sanz", "Gil", "Pablo",
                    "Sanz", "Ortega", "Lucas", "2024-04-03", 100.0, 1182.5, 60.25, "S", 100.5,
                    "S", 111.0, 15.5)])

    app.key("KP_Enter")
    editor = app.wait_focus(EDITOR)
    app.key("Escape")  # nothing changed: it closes without asking
    app.wait_gone(editor)

    app.key("KP_Subtract")
    question = app.wait_focus("^Atención$")
    app.key("alt+s")
    app.wait_gone(question)
    app.wait_rows("la tabla vacía", "select count(*) from aeat2018", [(0,)])


def search_with_capitals(app):
    """The browser opened from the toolbar has its grid focused; in the "Nombre" column,
    "pablo y " then Shift+S (a capital) finds "PABLO Y SOFÍA", which keypad "−" then deletes."""
    app.import_rows("Codnin,Ano,Nombre\n1,2026,PABLO ALONSO\n2,2026,PABLO Y MARTA\n"
                    "3,2026,PABLO Y SOFÍA\n4,2026,SARA GIL\n")
    app.start()
    app.click(app.main, 55, 45)  # the toolbar's "Modelo 233", first on the bar
    app.key("Right", "Right")  # from "Año" to "Nombre"
    app.type("pablo y ")
    app.type("S")              # xdotool holds Shift for it, as a user does
    app.key("KP_Subtract")
    question = app.wait_focus("^Atención$")
    app.key("alt+s")
    app.wait_gone(question)
    app.wait_rows("los registros que quedan", "select Codnin from aeat2018 order by Codnin",
                  [(1,), (2,), (4,)])


def import_with_the_wheel(app):
    """The import wizard by keys; on its mapping page the mouse wheel over the drop-downs
    scrolls the list and maps nothing: every field the file does not carry stays empty."""
    source = os.path.join(app.root, "familias.csv")
    with open(source, "w", encoding="utf-8") as out:
        out.write("Codnin,Ano,Nombre,nombren,1apell,Insc,Mens\n")
        for code in range(1, 31):
            out.write(f"{code},2026,APELLIDO{code} NIÑO{code},Niño{code},Apellido{code},"
                      f"{100 + code}.5,{200 + code}\n")
    app.start()
    open_declarations(app)
    run_option(app, 4)  # "Importar"
    wizard = app.wait_focus("^Importar$")
    app.type("T")       # "Texto (*.txt *.csv)" in the list of types
    app.key("alt+f", "ctrl+a")
    app.type(source)
    app.key("shift+Tab", "Return")  # back to the list, whose Enter is "Siguiente >"
    width, height = app.size(wizard)
    # The mapping page: the wheel over the drop-downs' column, in the middle of the list.
    app.click(wizard, width * 52 // 100, height // 2, button=5, repeat=8)
    app.click(wizard, width * 52 // 100, height * 2 // 5, button=4, repeat=3)
    app.click(wizard, width * 52 // 100, height // 2, button=5, repeat=8)
    app.key("Return", "Return", "Return")  # to the preview, the confirmation, and "Importar"
    answer_message(app, "^Importar$", besides=[wizard])
    app.wait_gone(wizard)
    app.wait_rows("las filas importadas", "select count(*), sum(Codnin), sum(Insc), sum(Mens) "
                  "from aeat2018", [(30, 465.0, 30 * 100.5 + 465, 30 * 200 + 465.0)])
    columns = [row[1] for row in app.query("pragma table_info(aeat2018)")]
    filled = [c for c in columns if c not in IMPORTED + ("Auto", "Version") and
              app.query(f'select count("{c}") from aeat2018 where "{c}" is not null '
                        f'and "{c}" != \'\'') != [(0,)]]
    if filled:
        raise Failure(f"campos que el fichero no trae y se han llenado: {', '.join(filled)}")


def export_to_excel(app):
    """The export wizard by keys to Excel 2007; the file read back with openpyxl holds the
    grid's rows with their amounts, and the desktop is asked to open it."""
    app.import_rows("Codnin,Ano,Nombre,Insc,Mens\n1,2026,RUIZ ANA,100.5,1182.25\n"
                    "2,2026,SANZ PABLO,,200\n")
    target = os.path.join(app.root, "familias.xlsx")
    app.start()
    open_declarations(app)
    run_option(app, 3)  # "Exportar"
    wizard = app.wait_focus("^Exportar$")
    app.type("Excel 2")  # "Excel 2007 (*.xlsx)" in the list of formats
    app.key("Return")    # "Siguiente >"
    app.key("ctrl+a")
    app.type(target)
    app.key("Tab", "Return")  # past the text field, Enter presses "Exportar"
    wait_for(f"el fichero {target}", lambda: os.path.exists(target))
    answer_message(app, "^Exportar$", besides=[wizard])
    app.wait_gone(wizard)
    wait_for("el fichero abierto al terminar",
             lambda: os.path.exists(app.opened) and target in open(app.opened).read())

    import openpyxl
    try:
        book = openpyxl.load_workbook(target, read_only=True)
        rows = list(book.active.iter_rows(values_only=True))
    except Exception as error:  # whatever openpyxl refuses the file with
        raise Failure(f"openpyxl no lee {target}: {error!r}")
    header = [str(cell) for cell in rows[0]]
    wanted = {"Código": [1, 2], "Nombre": ["RUIZ ANA", "SANZ PABLO"],
              "Inscripción": [100.5, None], "Mensualidad": [1182.25, 200]}
    for caption, values in wanted.items():
        if caption not in header:
            raise Failure(f"falta la columna «{caption}» en {header}")
        column = header.index(caption)
        got = [row[column] for row in rows[1:]]
        if got != values:
            raise Failure(f"columna «{caption}»: {got!r} en vez de {values!r}")


def template_browser_keys(app):
    """"Informes" > "Generador de informes" by keys: keypad Enter opens the designer on the
    focused report; keypad "−" and "Sí" delete its file."""
    reports = os.path.join(app.folder, "REPORT")
    before = sorted(os.listdir(reports))
    app.start()
    app.key("alt+i", "Return")
    app.key("KP_Enter")
    designer = app.wait_focus(r"\.QR2")
    app.key("alt+F4")
    app.wait_gone(designer)
    app.key("KP_Subtract")
    question = app.wait_focus("^Atención$")
    app.key("alt+s")
    app.wait_gone(question)
    wait_for("un informe menos en REPORT", lambda: len(os.listdir(reports)) == len(before) - 1)


def centre_data_by_keys(app):
    """"Utilidades" > "Datos del centro..." by keys; the name and the NIF typed (the NIF in
    lower case with a dash, as a secretary may type it); Enter moves on to the next box (the
    application's keyboard rule) and leaving the NIF writes it in the agency's form; Alt+A
    ("Aceptar") saves: the register holds them."""
    app.start()
    # After "Base de datos...", "Copiar datos a...", "Preparar el ejercicio siguiente..." and
    # "Abrir ejercicio archivado..." ("Volver al ejercicio en curso" is off and skipped).
    app.key("alt+u", "Down", "Down", "Down", "Down", "Return")
    dialog = app.wait_focus("^Datos del centro$")
    app.type("Escuela Infantil El Trébol")
    app.key("Tab")
    app.type("b-12345674")
    app.key("Return", "alt+a")
    app.wait_gone(dialog)
    app.wait_rows("los datos del centro guardados",
                  "SELECT clave, texto FROM centro WHERE clave IN ('nombre', 'nif') "
                  "ORDER BY clave",
                  [("nif", "B12345674"), ("nombre", "Escuela Infantil El Trébol")])


def next_year_by_keys(app):
    """"Utilidades" > "Preparar el ejercicio siguiente..." by keys: Enter on the question keeps
    everything (its default is "No"); asked again, "Sí" closes 2026: the child who stays has 2027
    and no amounts, the other is gone, and archivo/2026 holds the table as it was."""
    app.import_rows("Codnin,Ano,nombren,fecnac,Mens\n1,2026,ANA,01/02/2025,100\n"
                    "2,2026,LUIS,01/02/2022,100\n")
    app.start()
    for answer in ("Return", "alt+s"):
        app.key("alt+u", "Down", "Down", "Return")  # the third item of "Utilidades"
        question = app.wait_focus("^Atención$")
        app.key(answer)
        app.wait_gone(question)
        if answer == "Return":
            app.wait_rows("la tabla como estaba", "select Codnin, Ano, Mens from aeat2018",
                          [(1, 2026, 100.0), (2, 2026, 100.0)])
    done = app.wait_focus("^Ejercicio siguiente$")
    app.key("Return")
    app.wait_gone(done)
    app.wait_rows("el ejercicio siguiente", "select Codnin, Ano, Mens from aeat2018",
                  [(1, 2027, None)])
    archive = os.path.join(app.folder, "archivo", "2026", "tarsell.sqlite")
    wait_for("el archivo del ejercicio 2026", lambda: os.path.isfile(archive))


def families_from_the_certificates(app):
    """The certificates browser from the toolbar: Shift+Down selects two families and
    "Certificado de las familias seleccionadas" previews their certificate; "Guardar un PDF por
    familia..." saves one PDF per family into the folder typed in the folder dialog, each
    holding its own family, read back with pdftotext."""
    app.import_rows("Codnin,Ano,nombren,1apell,Ene,Ene1\n1,2026,Ana,Ruiz,100,S\n"
                    "2,2026,Pablo,Sanz,200,S\n3,2026,Lucía,Gil,300,S\n")
    target = os.path.join(app.root, "certificados")
    os.makedirs(target)
    app.start()
    app.click(app.main, 172, 45)  # the toolbar's "Certificados Padres", second on the bar
    app.key("shift+Down")
    run_option(app, 2)  # "Certificado de las familias seleccionadas"
    preview = app.wait_focus("^Vista previa - Certificado AEAT detallado$")
    app.key("alt+F4")
    app.wait_gone(preview)
    wait_for("el foco de vuelta en la ventana principal",
             lambda: app.display.xdotool("getwindowfocus", check=False) == app.main)
    run_option(app, 3)  # "Guardar un PDF por familia..."
    chooser = app.wait_focus("^Carpeta donde guardar un PDF por familia$")
    app.key("ctrl+a")
    app.type(target)
    app.key("Return")
    app.wait_gone(chooser)
    answer_message(app, "^Certificados de hacienda$", besides=[])
    names = ["1 - Ana Ruiz.pdf", "2 - Pablo Sanz.pdf", "3 - Lucía Gil.pdf"]
    wait_for("un PDF por familia", lambda: sorted(os.listdir(target)) == names)
    for name, own, others in [(names[0], "Ana Ruiz", ["Pablo Sanz", "Lucía Gil"]),
                              (names[2], "Lucía Gil", ["Ana Ruiz", "Pablo Sanz"])]:
        text = subprocess.run(["pdftotext", os.path.join(target, name), "-"],
                              capture_output=True, text=True).stdout
        if own not in text or any(other in text for other in others):
            raise Failure(f"{name} no tiene solo su familia: {text[:300]!r}")


def splash_shows_its_picture(app):
    """At start the splash window "Cargando..." shows its picture under the window manager, not
    a black square: the many stale lock files of the database engine left in a folder of the
    application, tidied while the splash shows, keep it up long enough to be looked at. Then
    the main window comes and the lock files are gone."""
    stale = os.path.join(app.folder, "bloqueos")
    os.makedirs(stale)
    for number in range(60000):
        open(os.path.join(stale, f"{number}.lck"), "w").close()
    app.launch()
    splash = wait_for("la ventana de carga", lambda: app.alive() and app.windows("^Cargando...$"))
    shot = os.path.join(app.root, "carga.png")

    def painted():
        # import asks for a click when the window is gone: a window no longer listed is not
        # looked at, and a look never waits long.
        if splash[0] not in app.windows("^Cargando...$"):
            raise Failure("la ventana de carga se ha cerrado sin mostrar su imagen")
        try:
            subprocess.run(["import", "-display", app.display.name, "-window", splash[0], shot],
                           capture_output=True, timeout=5)
        except subprocess.TimeoutExpired:
            return False
        mean = subprocess.run(["convert", shot, "-format", "%[fx:mean]", "info:"],
                              capture_output=True, text=True).stdout.strip()
        return bool(mean) and float(mean) > 0.3

    wait_for("la imagen en la ventana de carga", painted, timeout=5)
    app.wait_main()
    wait_for("los bloqueos viejos borrados", lambda: not os.listdir(stale))


ALL = {
    "registro_con_teclado": record_by_keys,
    "busqueda_con_mayusculas": search_with_capitals,
    "importar_con_la_rueda": import_with_the_wheel,
    "exportar_a_excel": export_to_excel,
    "informes_con_teclado": template_browser_keys,
    "datos_del_centro": centre_data_by_keys,
    "ejercicio_siguiente": next_year_by_keys,
    "familias_de_los_certificados": families_from_the_certificates,
    "pantalla_de_carga": splash_shows_its_picture,
}
