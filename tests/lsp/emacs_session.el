;;; emacs_session.el --- eglot against `quillmark lsp', as a user runs it  -*- lexical-binding: t -*-

;; Drives Emacs's eglot, in batch, against `quillmark lsp' in the project in the working
;; directory, opened as a workspace with a final slash, and writes what the editor received,
;; step by step, as JSON to the file named by QUILLMARK_EMACS_REPORT.

(require 'package)
(package-initialize)
(require 'eglot)
(require 'json)
(require 'project)

(defvar qm-steps nil)
(defvar qm-published nil "Each publishDiagnostics the editor received: its URI and messages.")

(defun qm-step (name value)
  (push (vector name value) qm-steps))

(defun qm-finish ()
  (ignore-errors (eglot-shutdown (eglot-current-server)))
  (with-temp-file (getenv "QUILLMARK_EMACS_REPORT")
    (insert (json-encode (vconcat (reverse qm-steps)))))
  (kill-emacs 0))

(defun qm-wait (what seconds condition)
  (let ((give-up-at (+ (float-time) seconds)))
    (while (and (not (funcall condition)) (< (float-time) give-up-at))
      (accept-process-output nil 0.05))
    (unless (funcall condition)
      (qm-step "timeout" what)
      (qm-finish))))

(defun qm-published-for (file)
  "The messages last published for FILE, a path relative to the project, or nil."
  (let ((found (seq-find (lambda (entry) (string-suffix-p file (car entry))) qm-published)))
    (and found (cdr found))))

(advice-add 'eglot-handle-notification :before
            (lambda (_server method &rest params)
              (when (eq method 'textDocument/publishDiagnostics)
                (push (cons (plist-get params :uri)
                            (mapcar (lambda (d) (plist-get d :message))
                                    (plist-get params :diagnostics)))
                      qm-published))))

;; Emacs 29's eglot sends the project's directory with its final slash; 1.9 takes it off.
;; Sent as the newer one sends it, the workspace is the form editors met trouble with.
(advice-add 'eglot--path-to-uri :around
            (lambda (to-uri path)
              (let ((uri (funcall to-uri path)))
                (if (and (file-directory-p path) (not (string-suffix-p "/" uri)))
                    (concat uri "/")
                  uri))))

(condition-case failure
    (let* ((root (file-name-as-directory (expand-file-name default-directory)))
           (server-program (getenv "QUILLMARK_EMACS_SERVER")))
      (add-hook 'project-find-functions (lambda (_directory) (cons 'transient root)))
      (find-file (expand-file-name "src/login.c" root))
      (eglot '(c-mode) (project-current) 'eglot-lsp-server (list server-program "lsp") "c")
      (qm-wait "connect" 10 #'eglot-current-server)
      (let ((server (eglot-current-server)))
        (qm-step "workspace" (eglot--path-to-uri (project-root (eglot--project server))))
        (qm-wait "diagnostics of the open file" 10
                 (lambda () (qm-published-for "src/login.c")))
        (qm-step "open file diagnostics" (qm-published-for "src/login.c"))
        (qm-wait "diagnostics of a file nobody opened" 10
                 (lambda () (qm-published-for "src/broken.c")))
        (qm-step "unopened file diagnostics" (qm-published-for "src/broken.c"))
        (goto-char (point-min))
        (forward-char 8)
        (let ((hover (jsonrpc-request server :textDocument/hover
                                      (eglot--TextDocumentPositionParams))))
          (qm-step "hover" (plist-get (plist-get hover :contents) :value)))))
  (error (qm-step "error" (error-message-string failure))))
(qm-finish)
