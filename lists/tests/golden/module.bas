Attribute VB_Name = "Module1"
Option Explicit

Private count As Integer

Public Function Add(ByVal a As Integer, ByVal b As Integer) As Integer
    Add = a + b
End Function

Public Sub Reset()
    count = 0
End Sub

Sub Report(ByVal kind As Integer)
    Select Case kind
        Case 1
            Debug.Print "one"
        Case Else
            Debug.Print "other"
    End Select
End Sub

Private Property Get Total() As Integer
    Total = count
End Property
