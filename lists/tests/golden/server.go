package main

import (
	"fmt"
	"net/http"
)

type Server struct {
	name string
}

func NewServer(name string) *Server {
	return &Server{name: name}
}

func (s *Server) ServeHTTP(w http.ResponseWriter, r *http.Request) {
	fmt.Fprintf(w, "hello from %s", s.name)
}

func main() {
	handler := func(w http.ResponseWriter, r *http.Request) {}
	_ = handler
	http.ListenAndServe(":8080", NewServer("go"))
}
