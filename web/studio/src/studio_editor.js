// The program editor: CodeMirror 6 with line numbers, undo, a highlighting of the text form
// (comments, names in quotes, numbers, the line words) and mistakes marked at their line and
// column. Tab is left to move the focus, so that the keyboard reaches every control.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { EditorState } from '@codemirror/state';
import { EditorView, highlightActiveLine, keymap, lineNumbers } from '@codemirror/view';
import { tags } from '@lezer/highlight';

const WORDS = new Set(['action', 'slot', 'instrument']);

const programLanguage = StreamLanguage.define({
    token(stream) {
        if (stream.eatSpace()) return null;
        if (stream.peek() === '#') {
            stream.skipToEnd();
            return 'comment';
        }
        if (stream.match(/^"[^"]*"?/)) return 'string';
        if (stream.match(/^-?\d+(\.\d*)?/)) return 'number';
        if (stream.match(/^->|^=|^\||^:/)) return 'operator';
        if (stream.match(/^[A-Za-z][\w#-]*/)) {
            return stream.sol() || WORDS.has(stream.current()) ? 'keyword' : 'variableName';
        }
        stream.next();
        return null;
    },
});

const highlight = HighlightStyle.define([
    { tag: tags.comment, color: '#6a9955' },
    { tag: tags.string, color: '#d7ba7d' },
    { tag: tags.number, color: '#b5cea8' },
    { tag: tags.keyword, color: '#569cd6', fontWeight: 'bold' },
    { tag: tags.operator, color: '#aaaaaa' },
]);

// `onChange(text)` hears of every edit of the text.
export function makeEditor(parent, text, onChange) {
    const view = new EditorView({
        parent,
        state: EditorState.create({
            doc: text,
            extensions: [
                lineNumbers(), history(), highlightActiveLine(), lintGutter(), EditorView.lineWrapping,
                programLanguage, syntaxHighlighting(highlight),
                keymap.of([...defaultKeymap, ...historyKeymap]),
                EditorView.contentAttributes.of({ 'aria-label': 'Program text' }),
                EditorView.updateListener.of((update) => {
                    if (update.docChanged) onChange(update.state.doc.toString());
                }),
            ],
        }),
    });
    return {
        view,
        text: () => view.state.doc.toString(),
        setText(next) {
            view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: next } });
        },
        // Marks each {line, column, message} (line and column from 1; 0: the text as a whole).
        mark(errors) {
            const doc = view.state.doc;
            const diagnostics = errors.map((error) => {
                const line = doc.line(Math.min(Math.max(error.line, 1), doc.lines));
                const from = Math.min(line.from + Math.max(error.column, 1) - 1, line.to);
                // To the end of the word: a mark of no width is easy to miss.
                const rest = doc.sliceString(from, line.to);
                const word = /^\S+/.exec(rest);
                return { from, to: from + (word ? word[0].length : 0), severity: 'error', message: error.message };
            });
            const transaction = setDiagnostics(view.state, diagnostics);
            // The first mistake is brought into view (the editor draws only the lines in view).
            if (diagnostics.length)
                transaction.effects = [].concat(transaction.effects || [],
                    EditorView.scrollIntoView(diagnostics[0].from, { y: 'nearest' }));
            view.dispatch(transaction);
        },
    };
}
