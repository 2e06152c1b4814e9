"""The release program's tests: python3 -m unittest discover -s packaging/tests -t packaging"""
