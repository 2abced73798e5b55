#!/usr/bin/env python3
"""The station's layers, checked by what each file includes (directly or through the project's
own headers), not only by what CMake links: a header-only path to a widget, to SQL or to a
database routine compiles whatever the link lines say.

  rules   (src/station/Regras*)          no QtWidgets, QtGui, QtSql, QtPrintSupport, QtSerialPort;
                                          no statement, session, screen, label or service header
  model   (src/station/DialogoEstacao*)  no QtWidgets, QtGui, QtPrintSupport; no screen or form header;
                                          of the labels, only their output part
  statements (src/station/Consultas*)    no QtWidgets, QtGui; no screen, form or model header
  label output (src/labels, the files of LABEL_OUTPUT: pcr_labels_saida in CMakeLists.txt)
                                          no QtWidgets, QtGui, QtPrintSupport; no form, station or
                                          other label header

  scripts/check-layers.py [ROOT]     exit 1 and one line per path that breaks a layer
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
SRC = os.path.join(ROOT, 'src')
QT_INCLUDE_DIRS = ['/usr/include/x86_64-linux-gnu/qt6', '/usr/include/qt6']
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

QT_WIDGETS = {'QtWidgets', 'QtGui', 'QtPrintSupport', 'QtOpenGLWidgets'}
# The labels' output part (the same files as pcr_labels_saida in CMakeLists.txt).
LABEL_OUTPUT = (r'(DestinoImpressao|DispositivosImpressora|DispositivosPlataforma|EtiquetasEstacao|LayoutTexto'
                r'|MetricaZpl|PortaImpressao|StatusImpressora|U_EtiquetaZPLD7)')
NOT_LABEL_OUTPUT = r'^labels/(?!' + LABEL_OUTPUT + r'[^/]*$)'
LAYERS = [
    # (name, file test, forbidden Qt modules, forbidden project header patterns)
    ('rules', re.compile(r'^station/Regras[^/]*$'),
     QT_WIDGETS | {'QtSql', 'QtSerialPort', 'QtNetwork'},
     [r'^station/(Consultas|DialogoEstacao|U_)', r'^module/(Database|Query|Transacao|Sessao|Session)',
      r'^(forms|labels|traceability|entry)/']),
    ('model', re.compile(r'^station/DialogoEstacao[^/]*$'), QT_WIDGETS,
     [r'^station/U_', r'^forms/', NOT_LABEL_OUTPUT]),
    ('statements', re.compile(r'^station/Consultas[^/]*$'), QT_WIDGETS,
     [r'^station/(DialogoEstacao|U_)', r'^forms/']),
    ('label output', re.compile(r'^labels/' + LABEL_OUTPUT + r'[^/]*$'), QT_WIDGETS,
     [r'^(forms|station|entry)/', NOT_LABEL_OUTPUT]),
]


def qt_module(name):
    """The Qt module of an angle include (<QWidget>, <QtSql/QSqlQuery>), or None."""
    if '/' in name:
        first = name.split('/', 1)[0]
        return first if first.startswith('Qt') else None
    if not name.startswith('Q'):
        return None
    for base in QT_INCLUDE_DIRS:
        if not os.path.isdir(base):
            continue
        for module in sorted(os.listdir(base)):
            if os.path.isfile(os.path.join(base, module, name)):
                return module
    return None


def project_header(name, including):
    for cand in (os.path.join(SRC, name), os.path.join(os.path.dirname(including), name)):
        if os.path.isfile(cand):
            return os.path.relpath(os.path.realpath(cand), SRC)
    return None


_direct = {}


def direct_includes(rel):
    if rel not in _direct:
        with open(os.path.join(SRC, rel), encoding='utf-8') as f:
            text = f.read()
        out = []
        for kind, name in INCLUDE.findall(text):
            if kind == '"':
                p = project_header(name, os.path.join(SRC, rel))
                if p:
                    out.append(('project', p))
                    continue
            m = qt_module(name)
            if m:
                out.append(('qt', m + ' <' + name + '>'))
        _direct[rel] = out
    return _direct[rel]


def paths_from(rel):
    """Every (chain, kind, target) reachable from a file through project headers."""
    seen = {rel}
    todo = [(rel, [rel])]
    while todo:
        f, chain = todo.pop()
        for kind, target in direct_includes(f):
            yield chain, kind, target
            if kind == 'project' and target not in seen:
                seen.add(target)
                todo.append((target, chain + [target]))


def main():
    faults = []
    files = []
    for dirpath, _, names in os.walk(SRC):
        for n in names:
            if n.endswith(('.cpp', '.h')):
                files.append(os.path.relpath(os.path.join(dirpath, n), SRC))
    checked = 0
    for rel in sorted(files):
        for layer, test, qt_forbidden, project_forbidden in LAYERS:
            if not test.match(rel):
                continue
            checked += 1
            reported = set()
            for chain, kind, target in paths_from(rel):
                if kind == 'qt':
                    bad = target.split(' ', 1)[0] in qt_forbidden
                else:
                    bad = any(re.match(p, target) for p in project_forbidden)
                if bad and target not in reported:
                    reported.add(target)
                    faults.append('src/%s (%s): includes %s through %s' % (rel, layer, target, ' -> '.join(chain)))
    print('layers: %d files checked' % checked)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
